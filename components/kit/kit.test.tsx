import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { Text as RNText } from 'react-native';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';
import { buttonBackground, buttonBorder, buttonForeground, getButtonStyle, SButton } from './Button';
import { HeaderPressScope, NoPressScope, PRESSED_SCALE, PressableCard, PressableScale } from './PressFeedback';
import { Caption, Error as ErrorText, Title } from './Text';

const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

beforeAll(installMatchMedia);
beforeEach(() => {
  jest.useFakeTimers();
  setMedia({ width: 1024, reducedMotion: false });
});
afterEach(() => {
  act(() => {
    jest.runOnlyPendingTimers();
  });
  jest.useRealTimers();
});


function scaleOf(el: HTMLElement): string {
  return el.style.transform;
}

describe('press feedback', () => {
  function pressAndRead(node: React.ReactElement) {
    render(wrap(node));
    const target = screen.getByRole('button');
    const container = target.parentElement as HTMLElement;
    act(() => {
      fireEvent.pointerDown(target, { pointerType: 'touch' });
      fireEvent.mouseDown(target);
    });
    act(() => jest.advanceTimersByTime(500));
    return scaleOf(container);
  }

  const button = (
    <PressableScale accessibilityRole="button" onPress={() => undefined}>
      <RNText>press</RNText>
    </PressableScale>
  );

  it.each([
    ['small screen', { width: 640, reducedMotion: false }, button, `scale(${PRESSED_SCALE.button})`],
    ['small screen, reduced motion', { width: 640, reducedMotion: true }, button, 'scale(1)'],
    ['wide screen', { width: 1024, reducedMotion: false }, button, 'scale(1)'],
    ['no-press scope', { width: 640, reducedMotion: false }, <NoPressScope key="n">{button}</NoPressScope>, 'scale(1)'],
    ['header scope grows', { width: 640, reducedMotion: false }, <HeaderPressScope key="h">{button}</HeaderPressScope>, `scale(${PRESSED_SCALE.grow})`],
    [
      'cards ignore scopes',
      { width: 640, reducedMotion: false },
      <NoPressScope key="c">
        <PressableCard accessibilityRole="button">
          <RNText>card</RNText>
        </PressableCard>
      </NoPressScope>,
      `scale(${PRESSED_SCALE.card})`,
    ],
  ])('%s', (_name, media, node, expected) => {
    setMedia(media);
    expect(pressAndRead(node as React.ReactElement)).toBe(expected);
  });
});

describe('buttons', () => {
  const t = lightTheme;
  it.each([
    ['solid', 'primary', false, t.color.blue[60], t.color.gray[10], t.background],
    ['solid', 'error', true, t.color.red[20], t.color.gray[10], t.color.gray[60]],
    ['solid', 'secondary', false, t.background, t.color.gray[10], t.text],
    ['outline', 'success', false, t.background, t.color.green[40], t.color.green[60]],
    ['ghost', 'secondary', false, 'transparent', 'transparent', t.color.gray[60]],
  ] as const)('%s %s (disabled %s)', (variant, intent, disabled, bg, border, fg) => {
    expect(buttonBackground(t, variant, intent, disabled)).toBe(bg);
    expect(buttonBorder(t, variant, intent)).toBe(border);
    expect(buttonForeground(t, variant, intent, disabled, false)).toBe(fg);
  });

  it.each([
    ['medium', false, { height: 40, paddingHorizontal: 16, gap: 8 }],
    ['xxsmall', false, { paddingVertical: 4, paddingHorizontal: 8, gap: 4 }],
    ['small', true, { height: 32, width: 32, paddingHorizontal: 0 }],
    ['medium', true, { height: 40, width: 40, paddingHorizontal: 0 }],
  ] as const)('size %s icon-only %s', (size, iconOnly, expected) => {
    expect(getButtonStyle(t, { size, iconOnly })).toEqual(expect.objectContaining(expected));
  });

  it('renders its label and is icon-only with one adornment and a hidden label', () => {
    render(
      wrap(
        <>
          <SButton label="Save" intent="primary" onPress={() => undefined} />
          <SButton label="Close" hideLabel leftIcon="x" onPress={() => undefined} />
        </>,
      ),
    );
    expect(screen.getByRole('button', { name: 'Save' }).textContent).toBe('Save');
    const iconOnly = screen.getByRole('button', { name: 'Close' });
    expect(iconOnly.textContent).toBe('');
    expect(iconOnly.style.width).toBe('40px');
  });
});

describe('text family', () => {
  it('Error carries the "error" label and Caption uses the secondary colour', () => {
    render(
      wrap(
        <>
          <ErrorText>Bad</ErrorText>
          <Caption>Small print</Caption>
          <Title>Heading</Title>
        </>,
      ),
    );
    expect(screen.getByLabelText('error').textContent).toBe('Bad');
    const caption = screen.getByText('Small print');
    expect(getComputedStyle(caption).color).toBe('rgb(102, 105, 116)');
    expect(getComputedStyle(screen.getByText('Heading')).fontSize).toBe('18px');
  });
});
