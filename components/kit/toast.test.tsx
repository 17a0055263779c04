import { act, fireEvent, render, screen, within } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { darkTheme, lightTheme, type Theme } from '@/lib/theme';

import { ToastHost } from './ToastHost';
import { hideToast, MAX_VISIBLE_TOASTS, showToast, TOAST_DURATION_MS, toastStore, type ToastType } from './toastStore';

const wrap = (node: React.ReactNode, theme: Theme = lightTheme) => (
  <ThemeProvider theme={theme}>
    <NativeThemeProvider theme={theme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

const cards = () => Array.from(document.querySelectorAll('[data-toast-id]'));

beforeAll(installMatchMedia);
beforeEach(() => {
  jest.useFakeTimers();
  setMedia({ width: 1280, reducedMotion: false });
});
afterEach(() => {
  act(() => hideToast());
  jest.useRealTimers();
});

describe('toast store', () => {
  it.each<[ToastType, number]>([
    ['error', TOAST_DURATION_MS.error],
    ['success', TOAST_DURATION_MS.success],
    ['information', TOAST_DURATION_MS.information],
    ['accountSwitch', TOAST_DURATION_MS.accountSwitch],
  ])('a %s toast stays for its default %i ms', (type, ms) => {
    showToast({ type, title: 'x' });
    jest.advanceTimersByTime(ms - 1);
    expect(toastStore.list()).toHaveLength(1);
    jest.advanceTimersByTime(1);
    expect(toastStore.list()).toHaveLength(0);
  });

  it('honours a given duration, and 0 keeps the toast until it is hidden', () => {
    showToast({ title: 'short', duration: 8000 });
    const sticky = showToast({ title: 'sticky', duration: 0 });
    jest.advanceTimersByTime(7999);
    expect(toastStore.list().map((x) => x.title)).toEqual(['short', 'sticky']);
    jest.advanceTimersByTime(1);
    expect(toastStore.list().map((x) => x.title)).toEqual(['sticky']);
    jest.advanceTimersByTime(600000);
    hideToast(sticky);
    expect(toastStore.list()).toEqual([]);
  });

  it('replaces a toast of the same id in place and restarts its clock', () => {
    showToast({ id: 'a', title: 'one', duration: 1000 });
    showToast({ id: 'b', title: 'other', duration: 5000 });
    jest.advanceTimersByTime(900);
    showToast({ id: 'a', title: 'two', duration: 1000 });
    expect(toastStore.list().map((x) => x.title)).toEqual(['two', 'other']);
    jest.advanceTimersByTime(900);
    expect(toastStore.list().map((x) => x.title)).toEqual(['two', 'other']);
    jest.advanceTimersByTime(100);
    expect(toastStore.list().map((x) => x.title)).toEqual(['other']);
  });

  it('drops the oldest beyond the visible limit', () => {
    for (let i = 0; i <= MAX_VISIBLE_TOASTS; i++) showToast({ title: `t${i}` });
    expect(toastStore.list().map((x) => x.title)).toEqual(Array.from({ length: MAX_VISIBLE_TOASTS }, (_, i) => `t${i + 1}`));
  });

  it('pausing keeps the remaining time and resuming spends only that', () => {
    const id = showToast({ title: 'x', duration: 1000 });
    jest.advanceTimersByTime(600);
    toastStore.pause(id);
    jest.advanceTimersByTime(10000);
    expect(toastStore.list()).toHaveLength(1);
    toastStore.resume(id);
    jest.advanceTimersByTime(399);
    expect(toastStore.list()).toHaveLength(1);
    jest.advanceTimersByTime(1);
    expect(toastStore.list()).toHaveLength(0);
  });
});

describe('toast host', () => {
  it.each<[ToastType, 'alert' | 'status']>([
    ['error', 'alert'],
    ['warning', 'alert'],
    ['success', 'status'],
    ['information', 'status'],
  ])('announces a %s toast as %s with its title and message', (type, role) => {
    render(wrap(<ToastHost />));
    act(() => void showToast({ type, title: 'Failed to update availability setting', message: 'Please try again.' }));
    const card = screen.getByRole(role);
    expect(card.textContent).toContain('Failed to update availability setting');
    expect(card.textContent).toContain('Please try again.');
  });

  it('stacks newest first and removes each when its time is up', () => {
    render(wrap(<ToastHost />));
    act(() => void showToast({ title: 'first', duration: 1000 }));
    act(() => void showToast({ title: 'second', duration: 3000 }));
    expect(cards().map((c) => c.textContent)).toEqual(['second', 'first']);
    act(() => void jest.advanceTimersByTime(1000));
    expect(cards().map((c) => c.textContent)).toEqual(['second']);
    act(() => void jest.advanceTimersByTime(2000));
    expect(screen.queryByTestId('toast-host')).toBeNull();
  });

  it('runs the action once and closes, unless asked to stay', () => {
    const onPress = jest.fn();
    render(wrap(<ToastHost />));
    act(() => void showToast({ title: 'Request a team workspace', action: { label: 'Contact support', onPress } }));
    fireEvent.click(screen.getByRole('button', { name: 'Contact support' }));
    expect(onPress).toHaveBeenCalledTimes(1);
    expect(cards()).toHaveLength(0);

    act(() => void showToast({ title: 'Stays', action: { label: 'Retry', onPress, keepOpen: true } }));
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(onPress).toHaveBeenCalledTimes(2);
    expect(cards()).toHaveLength(1);
  });

  it('closes by its button and by Escape, and holds while hovered', () => {
    render(wrap(<ToastHost />));
    act(() => void showToast({ title: 'a', duration: 1000 }));
    act(() => void showToast({ title: 'b', duration: 1000 }));
    fireEvent.click(within(cards()[0] as HTMLElement).getByRole('button', { name: 'Close' }));
    expect(cards().map((c) => c.textContent)).toEqual(['a']);

    fireEvent.mouseEnter(cards()[0]);
    act(() => void jest.advanceTimersByTime(5000));
    expect(cards()).toHaveLength(1);
    fireEvent.keyDown(cards()[0], { key: 'Escape' });
    expect(cards()).toHaveLength(0);
  });

  it('draws "accountSwitch" toasts with the account instead of an icon', () => {
    render(wrap(<ToastHost />, darkTheme));
    act(() => void showToast({ type: 'accountSwitch', account: { name: 'Grace Hopper', email: 'grace@example.com' } }));
    const card = screen.getByRole('status');
    expect(card.textContent).toContain('Logged into');
    expect(card.textContent).toContain('Grace Hopper');
    expect(card.textContent).toContain('grace@example.com');
    expect(within(card).getByText('GH')).toBeTruthy();
  });

  it('sits above everything: the toast layer of the tokens, fixed to the window', () => {
    setMedia({ width: 600 });
    render(wrap(<ToastHost />));
    act(() => void showToast({ title: 'x' }));
    const host = screen.getByRole('region', { name: 'Notifications' });
    const style = getComputedStyle(host);
    expect(style.zIndex).toBe(String(lightTheme.zIndex.toast));
    expect(style.position).toBe('fixed');
    expect(style.left).toBe('8px');
    expect(style.right).toBe('8px');
  });
});
