import React from 'react';
import { Animated } from 'react-native';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';

import { UNREAD_PILL_ENTER_MS, UNREAD_PILL_EXIT_MS, UnreadPill, type UnreadPillProps } from './UnreadPill';

const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

function draw(props: Partial<UnreadPillProps> = {}) {
  const handlers = { onJump: jest.fn(), onDismiss: jest.fn() };
  const all = { visible: true, count: 4, ...handlers, ...props };
  const view = render(wrap(<UnreadPill {...all} />));
  return { ...view, ...handlers, redraw: (next: Partial<UnreadPillProps>) => view.rerender(wrap(<UnreadPill {...all} {...next} />)) };
}

beforeAll(installMatchMedia);
beforeEach(() => {
  jest.useFakeTimers();
  setMedia({ width: 1024, reducedMotion: false });
});
afterEach(() => {
  jest.useRealTimers();
  jest.restoreAllMocks();
});

describe('UnreadPill', () => {
  test.each<[string, Partial<UnreadPillProps>, string]>([
    ['a count', { count: 1 }, '1 unread'],
    ['a lower bound', { count: 50, lowerBound: true }, '50+ unread'],
  ])('reads %s', (_case, props, label) => {
    draw(props);
    expect(screen.getByTestId('unread-pill').textContent).toContain(label);
    expect(screen.getByTestId('unread-pill-jump').getAttribute('aria-label')).toBe(label);
  });

  test('jumps and dismisses; while jumping it shows a spinner and cannot be pressed', () => {
    const { onJump, onDismiss, redraw } = draw();
    fireEvent.click(screen.getByTestId('unread-pill-jump'));
    expect(onJump).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByLabelText('Dismiss'));
    expect(onDismiss).toHaveBeenCalledTimes(1);

    redraw({ jumping: true });
    expect(screen.getByTestId('unread-pill-jump').getAttribute('aria-disabled')).toBe('true');
    expect(screen.getByRole('progressbar')).toBeTruthy();
    fireEvent.click(screen.getByTestId('unread-pill-jump'));
    expect(onJump).toHaveBeenCalledTimes(1);
  });

  test('slides in over 220 ms easing out, fades out over 160 ms easing in keeping its last count, then leaves', () => {
    // The animations are driven by hand: each call of Animated.timing is kept with its end callback.
    const runs: { config: Animated.TimingAnimationConfig; finish: (result: { finished: boolean }) => void }[] = [];
    jest.spyOn(Animated, 'timing').mockImplementation((_value, config) => {
      const run: (typeof runs)[number] = { config, finish: () => undefined };
      runs.push(run);
      const start = (done?: (result: { finished: boolean }) => void) => {
        run.finish = (result) => done?.(result);
      };
      return { start, stop: () => undefined, reset: () => undefined };
    });
    const { redraw } = draw({ count: 7 });
    expect(runs[0].config).toMatchObject({ toValue: 1, duration: UNREAD_PILL_ENTER_MS });
    expect(runs[0].config.easing!(0.5)).toBeCloseTo(0.875);
    act(() => runs[0].finish({ finished: true }));

    redraw({ visible: false, count: 0 });
    expect(runs[1].config).toMatchObject({ toValue: 0, duration: UNREAD_PILL_EXIT_MS });
    expect(runs[1].config.easing!(0.5)).toBeCloseTo(0.125);
    expect(screen.getByTestId('unread-pill').textContent).toContain('7 unread');
    act(() => runs[1].finish({ finished: true }));
    expect(screen.queryByTestId('unread-pill')).toBeNull();
  });
});
