import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { connectivity } from '@/lib/connectivity';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';
import { NetworkStatusBar, NetworkStatusPopup, RESTORED_MS } from './NetworkStatus';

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

  it('sits in the bottom-left corner beside the navigation rail, not over it', () => {
    render(wrap(<NetworkStatusPopup />));
    act(() => connectivity.setDeviceOnline(false));
    const style = getComputedStyle(screen.getByRole('alert'));
    // the rail is 72 px wide; the pop-up keeps the corner margin from its edge
    expect([style.position, style.left, style.bottom]).toEqual(['fixed', '88px', '16px']);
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
