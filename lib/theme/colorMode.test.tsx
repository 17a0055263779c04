import React from 'react';
import { act, render, screen } from '@testing-library/react';
import { Text } from 'react-native';
import { ColorModeStore } from '@/lib/storage';
import { ColorModeProvider, useColorModeContext } from './colorMode';
import { installMatchMedia } from './testing/media';

beforeAll(installMatchMedia);
beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('currentUser', JSON.stringify({ id: 'u1' }));
});

function Probe() {
  const { colorMode, resolvedColorScheme, toggleColorMode } = useColorModeContext();
  return (
    <>
      <Text>{`${colorMode}|${resolvedColorScheme}`}</Text>
      <Text onPress={() => toggleColorMode('system')}>system</Text>
      <Text onPress={() => toggleColorMode('dark')}>dark</Text>
    </>
  );
}

describe('colour mode provider', () => {
  it('starts at "system" (light when the platform says nothing) and stores a choice per user', () => {
    render(
      <ColorModeProvider>
        <Probe />
      </ColorModeProvider>,
    );
    expect(screen.getByText('system|light')).toBeTruthy();
    expect(document.documentElement.style.colorScheme).toBe('light dark');
    act(() => screen.getByText('dark').click());
    expect(screen.getByText('dark|dark')).toBeTruthy();
    expect(localStorage.getItem('u1:colorMode')).toBe('"dark"');
    expect(document.documentElement.style.colorScheme).toBe('dark');
    expect(document.body.style.backgroundColor).toBe('rgb(25, 25, 25)');
  });

  it('reads the stored preference and follows changes made through the store', () => {
    ColorModeStore.setItem('dark');
    render(
      <ColorModeProvider>
        <Probe />
      </ColorModeProvider>,
    );
    expect(screen.getByText('dark|dark')).toBeTruthy();
    act(() => ColorModeStore.setItem('light'));
    expect(screen.getByText('light|light')).toBeTruthy();
    expect(document.body.style.backgroundColor).toBe('rgb(255, 255, 255)');
  });
});
