import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { Text as RNText } from 'react-native';
import { connectivity } from '@/lib/connectivity';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme/tokens';
import { buttonBackground, buttonBorder, buttonForeground, getButtonStyle, SButton } from './Button';
import { NetworkStatusBar, NetworkStatusPopup, RESTORED_MS } from './NetworkStatus';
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
  act(() => connectivity.setDeviceOnline(true));
});
afterEach(() => {
  act(() => {
    connectivity.setDeviceOnline(true);
    jest.runOnlyPendingTimers();
  });
  jest.useRealTimers();
});

describe('network status bar', () => {
  it('shows "No connection." at 640 px while offline', () => {
    setMedia({ width: 640 });
    render(wrap(<NetworkStatusBar />));
    expect(screen.queryByRole('alert')).toBeNull();
    act(() => connectivity.setDeviceOnline(false));
    expect(screen.getByRole('alert').textContent).toBe('No connection.');
    expect(screen.getByRole('alert').getAttribute('aria-live')).toBe('polite');
  });

  it('shows "Slow connection." when poor and nothing on wide screens', () => {
    setMedia({ width: 640 });
    const { rerender } = render(wrap(<NetworkStatusBar />));
    act(() => connectivity.reportSocketState({ down: false, slow: true, probing: false }, 'bar-test'));
    expect(screen.getByRole('alert').textContent).toBe('Slow connection.');
    act(() => setMedia({ width: 641 }));
    rerender(wrap(<NetworkStatusBar />));
    expect(screen.queryByRole('alert')).toBeNull();
    act(() => connectivity.reportSocketState(null, 'bar-test'));
  });
});

describe('network status pop-up', () => {
  it('shows "Back online." for 3000 ms after a shown offline spell', () => {
    render(wrap(<NetworkStatusPopup />));
    act(() => connectivity.setDeviceOnline(false));
    expect(screen.getByText('No connection.')).toBeTruthy();
    expect(screen.getByText("Showing saved content. You can make changes when you're back online.")).toBeTruthy();
    act(() => connectivity.setDeviceOnline(true));
    expect(screen.getByText('Back online.')).toBeTruthy();
    act(() => jest.advanceTimersByTime(RESTORED_MS - 1));
    expect(screen.getByText('Back online.')).toBeTruthy();
    act(() => jest.advanceTimersByTime(1 + 300));
    expect(screen.queryByText('Back online.')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a dismissed status shows no "Back online." and a new status shows again', () => {
    render(wrap(<NetworkStatusPopup />));
    act(() => connectivity.setDeviceOnline(false));
    fireEvent.click(screen.getByLabelText('Close'));
    act(() => jest.advanceTimersByTime(300));
    expect(screen.queryByText('No connection.')).toBeNull();
    act(() => connectivity.setDeviceOnline(true));
    expect(screen.queryByText('Back online.')).toBeNull();
    act(() => connectivity.setDeviceOnline(false));
    expect(screen.getByText('No connection.')).toBeTruthy();
  });

  it('close hides "Back online." at once', () => {
    render(wrap(<NetworkStatusPopup />));
    act(() => connectivity.setDeviceOnline(false));
    act(() => connectivity.setDeviceOnline(true));
    fireEvent.click(screen.getByLabelText('Close'));
    act(() => jest.advanceTimersByTime(300));
    expect(screen.queryByText('Back online.')).toBeNull();
  });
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
