import { act, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { Text } from 'react-native';

import * as SplashScreen from './Splash';
import { useFontsLoaded, useHideSplashWhenReady } from './SplashGate';

function addSplash(): HTMLElement {
  const element = document.createElement('div');
  element.id = SplashScreen.SPLASH_ELEMENT_ID;
  document.body.appendChild(element);
  return element;
}

const splashInPage = () => document.getElementById(SplashScreen.SPLASH_ELEMENT_ID);

interface Deferred {
  promise: Promise<FontFace[]>;
  resolve(): void;
  reject(error: Error): void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<FontFace[]>((res, rej) => {
    resolve = () => res([]);
    reject = rej;
  });
  return { promise, resolve, reject };
}

function installFonts(load: (font: string) => Promise<FontFace[]>) {
  Object.defineProperty(document, 'fonts', { configurable: true, value: { load: jest.fn(load) } });
}

// The module's own automatic hiding was scheduled on import; let it run (on no splash) before the tests start.
beforeAll(async () => {
  await new Promise((resolve) => setTimeout(resolve, 0));
  SplashScreen.resetSplashForTests();
});

afterEach(() => {
  jest.useRealTimers();
  SplashScreen.resetSplashForTests();
  splashInPage()?.remove();
  delete (document as { fonts?: unknown }).fonts;
});

describe('splash module', () => {
  it('fades out over the set duration, then leaves the page; repeated calls share the one fade', async () => {
    jest.useFakeTimers();
    const element = addSplash();
    await SplashScreen.preventAutoHideAsync();
    SplashScreen.setOptions({ duration: 1000, fade: true });

    const first = SplashScreen.hideAsync();
    expect(SplashScreen.hideAsync()).toBe(first);
    expect(element.style.opacity).toBe('0');
    expect(element.style.transition).toBe('opacity 1000ms ease-out');
    expect(element.style.pointerEvents).toBe('none');
    jest.advanceTimersByTime(999);
    expect(splashInPage()).not.toBeNull();
    jest.advanceTimersByTime(1);
    await first;
    expect(splashInPage()).toBeNull();
  });

  it('goes at once without a fade', async () => {
    addSplash();
    await SplashScreen.preventAutoHideAsync();
    await SplashScreen.hideAsync();
    expect(splashInPage()).toBeNull();
  });

  it.each([
    ['hides the splash by itself once the page has loaded', false, null],
    ['stays up when the app prevents the automatic hiding as it loads', true, 'shown'],
  ])('%s', async (_case, prevent, expected) => {
    jest.useFakeTimers();
    addSplash().setAttribute('data-state', 'shown');
    jest.isolateModules(() => {
      // eslint-disable-next-line @typescript-eslint/no-require-imports -- a fresh copy of the module, as on page load
      const fresh = require('./Splash') as typeof SplashScreen;
      if (prevent) void fresh.preventAutoHideAsync();
    });
    // On a loaded page the fresh module's automatic hiding waits on a timer; once that has run the outcome is final.
    jest.runOnlyPendingTimers();
    await waitFor(() => expect(splashInPage()?.getAttribute('data-state') ?? null).toBe(expected));
  });

  it('only the first preventAutoHideAsync reports that it prevented, and none after hiding', async () => {
    expect(await SplashScreen.preventAutoHideAsync()).toBe(true);
    expect(await SplashScreen.preventAutoHideAsync()).toBe(false);
    SplashScreen.resetSplashForTests();
    await SplashScreen.hideAsync();
    expect(await SplashScreen.preventAutoHideAsync()).toBe(false);
  });
});

describe('splash and fonts', () => {
  const order: string[] = [];

  function Root() {
    const fontsLoaded = useFontsLoaded(['Inter', 'RobotoMono']);
    useHideSplashWhenReady(fontsLoaded);
    if (!fontsLoaded) return null;
    order.push(`app rendered, splash ${splashInPage()?.getAttribute('data-state') ?? 'gone'}`);
    return <Text>app</Text>;
  }

  beforeEach(() => {
    order.length = 0;
    void SplashScreen.preventAutoHideAsync();
    SplashScreen.setOptions({ duration: 1000, fade: true });
  });

  it('keeps the splash up until every font is in, renders the app under it, then fades it', async () => {
    jest.useFakeTimers();
    const element = addSplash();
    element.setAttribute('data-state', 'shown');
    const inter = deferred();
    const mono = deferred();
    installFonts((font) => (font.includes('Inter') ? inter.promise : mono.promise));

    render(<Root />);
    expect(screen.queryByText('app')).toBeNull();
    await act(async () => inter.resolve());
    expect(screen.queryByText('app')).toBeNull();
    expect(element.getAttribute('data-state')).toBe('shown');

    await act(async () => mono.resolve());
    expect(screen.getByText('app')).toBeTruthy();
    // The app's first render happened while the splash still covered it; the fade started only afterwards.
    expect(order[0]).toBe('app rendered, splash shown');
    expect(element.getAttribute('data-state')).toBe('hiding');
    act(() => void jest.advanceTimersByTime(1000));
    expect(splashInPage()).toBeNull();
  });

  it('throws a font failure to the error boundary without rendering the app', async () => {
    addSplash();
    const failing = deferred();
    installFonts(() => failing.promise);
    const caught: unknown[] = [];
    class Boundary extends React.Component<{ children: React.ReactNode }, { failed: boolean }> {
      state = { failed: false };
      static getDerivedStateFromError() {
        return { failed: true };
      }
      componentDidCatch(error: unknown) {
        caught.push(error);
      }
      render() {
        return this.state.failed ? <Text>failed</Text> : this.props.children;
      }
    }
    const consoleError = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      render(
        <Boundary>
          <Root />
        </Boundary>,
      );
      await act(async () => failing.reject(new Error('font 404')));
      expect(screen.getByText('failed')).toBeTruthy();
      expect((caught[0] as Error).message).toBe('font 404');
      expect(order).toEqual([]);
    } finally {
      consoleError.mockRestore();
    }
  });
});
