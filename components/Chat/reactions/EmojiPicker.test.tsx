import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { recordEmojiUse, type EmojiEntry } from '@/lib/emoji';
import { lightTheme } from '@/lib/theme';

import { EmojiPicker } from './EmojiPicker';

// A small catalogue in place of the data set, and one workspace emoji.
const CATALOGUE: EmojiEntry[] = [
  { emoji: '😀', aliases: ['grinning'], description: 'grinning face', tags: ['smile'], category: 'Smileys & Emotion' },
  { emoji: '🚀', aliases: ['rocket'], description: 'rocket', tags: ['ship', 'launch'], category: 'Travel & Places' },
  { emoji: '🚢', aliases: ['ship'], description: 'ship', tags: [], category: 'Travel & Places' },
  { emoji: '🏁', aliases: ['checkered_flag'], description: 'chequered flag', tags: ['milestone'], category: 'Flags' },
];
jest.mock('@/lib/emoji', () => ({
  ...jest.requireActual('@/lib/emoji'),
  useEmojiCatalogue: () => CATALOGUE,
  useWorkspaceEmojis: () => [{ name: 'shipit', url: 'https://cdn.example.test/shipit.png' }],
}));

const wrap = (node: React.ReactNode) =>
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
    </ThemeProvider>,
  );

const sectionIds = () => Array.from(document.querySelectorAll('[data-testid^="emoji-section-"]')).map((e) => e.getAttribute('data-testid')!.slice('emoji-section-'.length));
const options = () => Array.from(document.querySelectorAll('[data-testid^="emoji-option-"]')).map((e) => e.getAttribute('data-testid')!.slice('emoji-option-'.length));

describe('EmojiPicker', () => {
  it('lists the recent emoji, then the workspace ones, then the data set by category; choosing one hands it over', async () => {
    recordEmojiUse('me', 'ws', '🚀');
    const onSelect = jest.fn();
    wrap(<EmojiPicker workspaceId="ws" userId="me" selected={new Set(['🏁'])} onSelect={onSelect} />);
    // The later sections follow a frame after the first ones.
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    expect(sectionIds()).toEqual(['recent', 'custom', 'Smileys & Emotion', 'Travel & Places', 'Flags']);
    expect(options()).toEqual(['rocket', 'shipit', 'grinning', 'rocket', 'ship', 'checkered_flag']);
    expect(screen.getAllByTestId('emoji-option-checkered_flag')[0].getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getAllByTestId('emoji-option-ship')[0]);
    expect(onSelect).toHaveBeenCalledWith('🚢');
  });

  it('searches like the suggestions: exact alias first, workspace emoji before standard ones of the same rank', () => {
    wrap(<EmojiPicker workspaceId="ws" userId="me" onSelect={jest.fn()} />);
    fireEvent.change(screen.getByTestId('emoji-search'), { target: { value: 'ship' } });
    expect(options()).toEqual(['ship', 'shipit', 'rocket']);
    fireEvent.change(screen.getByTestId('emoji-search'), { target: { value: 'shi' } });
    expect(options()).toEqual(['shipit', 'ship', 'rocket']);
    fireEvent.change(screen.getByTestId('emoji-search'), { target: { value: 'zzz' } });
    expect(options()).toEqual([]);
    expect(screen.getByText('No emoji found')).toBeTruthy();
  });
});
