import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { connectivity } from '@/lib/connectivity';
import { AuthValueProvider, type AuthContextValue } from '@/lib/identity';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';
import { darkTheme, lightTheme, type Theme } from '@/lib/theme';

import { illustrationScale, REVEALED_CLASS } from './LandingBehaviour';
import LandingPage, { LOGIN_FORM_ID } from './LandingPage';

const mockDownloads = { current: null as null | { label: string; url: string }, handleDownload: jest.fn() };
jest.mock('@/lib/client-version/downloads', () => ({
  useAppDownloads: () => ({ download: mockDownloads.current, isLoading: false, handleDownload: mockDownloads.handleDownload, ensureDownload: jest.fn() }),
}));
jest.mock('expo-router/head', () => ({ __esModule: true, default: () => null }));

// The embedded card signs in through these; nothing else of the context is read on this page.
function authValue(): AuthContextValue {
  const none = jest.fn(() => Promise.resolve());
  return { user: null, isLoading: false, isAuthenticated: false, login: none, loginWithGoogle: none, loginWithApple: none, signUp: none } as unknown as AuthContextValue;
}

function show(node: React.ReactNode, { auth = authValue(), theme = lightTheme }: { auth?: AuthContextValue; theme?: Theme } = {}) {
  const view = render(
    <ThemeProvider theme={theme}>
      <NativeThemeProvider theme={theme}>
        <QueryClientProvider client={new QueryClient()}>
          <AuthValueProvider value={auth}>{node}</AuthValueProvider>
        </QueryClientProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  const page = view.container.querySelector<HTMLDivElement>('.cvr-login-page');
  return { ...view, auth, page: page! };
}

class FakeIntersectionObserver {
  static last: FakeIntersectionObserver | null = null;
  observed = new Set<Element>();
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeIntersectionObserver.last = this;
  }
  observe(node: Element) {
    this.observed.add(node);
  }
  unobserve(node: Element) {
    this.observed.delete(node);
  }
  disconnect() {
    this.observed.clear();
  }
  show(node: Element, isIntersecting = true) {
    this.callback([{ target: node, isIntersecting } as IntersectionObserverEntry], this as unknown as IntersectionObserver);
  }
}

beforeAll(installMatchMedia);
beforeEach(() => {
  sessionStorage.clear();
  mockDownloads.current = null;
  mockDownloads.handleDownload.mockClear();
  setMedia({ width: 1440, reducedMotion: false });
  act(() => connectivity.setDeviceOnline(true));
});
afterEach(() => {
  delete (window as { IntersectionObserver?: unknown }).IntersectionObserver;
});

describe('landing page', () => {
  it('leads with the page title and embeds a working sign-in card in the login form container', async () => {
    const { auth } = show(<LandingPage />);
    expect(screen.getByText('Your team and AI. One shared thread.').tagName).toBe('H1');
    const form = document.getElementById(LOGIN_FORM_ID)!;
    expect(form.className).toContain('cvr-login-form');
    expect(within(form).getByText('Welcome to Corvessa')).toBeTruthy();
    await act(async () => fireEvent.click(within(form).getByRole('button', { name: 'Continue with Email' })));
    expect(auth.login).toHaveBeenCalledTimes(1);
    for (const id of ['product', 'principles', 'freedom', 'trust']) expect(document.getElementById(id)?.tagName).toBe('SECTION');
  });

  it.each([
    ['light', lightTheme],
    ['dark', darkTheme],
  ])('takes its colours from the %s theme', (_name, theme) => {
    const { page } = show(<LandingPage />, { theme });
    expect(page.style.getPropertyValue('--cvr-bg')).toBe(theme.background);
    expect(page.style.getPropertyValue('--cvr-text')).toBe(theme.text);
  });

  it('offers the visitor\'s app download only when one fits the device', () => {
    const first = show(<LandingPage />);
    expect(screen.queryByText('Download for macOS')).toBeNull();
    first.unmount();

    mockDownloads.current = { label: 'Download for macOS', url: 'https://downloads.example/corvessa.dmg' };
    show(<LandingPage />);
    const buttons = screen.getAllByText('Download for macOS');
    expect(buttons).toHaveLength(2); // hero and closing call
    fireEvent.click(buttons[0]);
    expect(mockDownloads.handleDownload).toHaveBeenCalledTimes(1);
  });

  it.each([
    [0, false],
    [8, false],
    [9, true],
  ])('after a scroll of %i px the header is marked scrolled: %s', (top, scrolled) => {
    const { page } = show(<LandingPage />);
    act(() => {
      page.scrollTop = top;
      fireEvent.scroll(page);
    });
    expect(page.querySelector('header')!.classList.contains('scrolled')).toBe(scrolled);
  });

  it('the menu toggle opens the site menu; Escape closes it and returns focus; choosing a link closes it', () => {
    const { page } = show(<LandingPage />);
    // Role queries read computed styles of the whole page, which is slow under jsdom with its style sheet.
    const toggle = page.querySelector<HTMLButtonElement>('.cvr-login-toggle')!;
    expect(toggle.getAttribute('aria-label')).toBe('Open menu');
    const menu = page.querySelector<HTMLElement>('#cvr-login-menu')!;
    expect(menu.hidden).toBe(true);

    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    expect(toggle.getAttribute('aria-label')).toBe('Close menu');
    expect(menu.hidden).toBe(false);
    act(() => {
      fireEvent.keyDown(document, { key: 'Escape' });
    });
    expect(menu.hidden).toBe(true);
    expect(document.activeElement).toBe(toggle);

    fireEvent.click(toggle);
    Element.prototype.scrollIntoView = jest.fn();
    fireEvent.click(within(menu).getByText('Trust'));
    expect(menu.hidden).toBe(true);
  });

  it('in-page links scroll the page to their section, a bare "#" to the top', () => {
    const { page } = show(<LandingPage />);
    const scrollIntoView = jest.fn();
    Element.prototype.scrollIntoView = scrollIntoView;
    page.scrollTo = jest.fn() as never;
    const nav = page.querySelector<HTMLElement>('.cvr-login-nav')!;
    fireEvent.click(within(nav).getByText('Models'));
    expect(scrollIntoView).toHaveBeenCalledTimes(1);
    expect(scrollIntoView.mock.contexts[0]).toBe(document.getElementById('freedom'));

    fireEvent.click(page.querySelector('header .cvr-login-brand')!);
    expect(page.scrollTo).toHaveBeenCalledWith({ top: 0, behavior: 'smooth' });
  });

  it('reveals marked blocks once, when 8 % of each is in view', () => {
    (window as { IntersectionObserver?: unknown }).IntersectionObserver = FakeIntersectionObserver;
    const { page } = show(<LandingPage />);
    const observer = FakeIntersectionObserver.last!;
    expect(observer.options.root).toBe(page);
    expect([observer.options.threshold, observer.options.rootMargin]).toEqual([0.08, '0px 0px -8% 0px']);
    const marked = Array.from(page.querySelectorAll('.cvr-login-reveal'));
    expect(marked.length).toBeGreaterThan(5);
    expect(marked.some((node) => node.classList.contains(REVEALED_CLASS))).toBe(false);

    observer.show(marked[1], false);
    expect(marked[1].classList.contains(REVEALED_CLASS)).toBe(false);
    observer.show(marked[1]);
    expect(marked[1].classList.contains(REVEALED_CLASS)).toBe(true);
    expect(observer.observed.has(marked[1])).toBe(false);
    expect(marked[0].classList.contains(REVEALED_CLASS)).toBe(false);
  });

  it.each([
    ['reduced motion', true, true],
    ['no intersection observer', false, false],
  ])('with %s every marked block shows at once', (_name, reducedMotion, withObserver) => {
    setMedia({ reducedMotion });
    if (withObserver) (window as { IntersectionObserver?: unknown }).IntersectionObserver = FakeIntersectionObserver;
    const { page } = show(<LandingPage />);
    const marked = Array.from(page.querySelectorAll('.cvr-login-reveal'));
    expect(marked.every((node) => node.classList.contains(REVEALED_CLASS))).toBe(true);
  });

  it('each drawing carries its width over its design width as --cvr-scale', () => {
    const width = jest.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(620);
    try {
      const { page } = show(<LandingPage />);
      const scales = Array.from(page.querySelectorAll<HTMLElement>('.cvr-login-scale')).map((node) => node.style.getPropertyValue('--cvr-scale'));
      expect(scales).toEqual([illustrationScale(620, 940), illustrationScale(620, 1124), illustrationScale(620, 828)]);
    } finally {
      width.mockRestore();
    }
  });

  it.each([
    [940, 940, '1.0000'],
    [470, 940, '0.5000'],
    [1000, 1124, '0.8897'],
    [342, 828, '0.4130'],
  ])('an illustration %i px wide drawn at %i px scales by %s', (width, design, scale) => {
    expect(illustrationScale(width, design)).toBe(scale);
  });
});

it('the lazy chunk "WebLandingScreen" is the landing page itself', () => {
  // The loader shown while the chunk loads, and the chunk request itself, are covered in the browser test.
  // eslint-disable-next-line @typescript-eslint/no-require-imports
  expect(require('./WebLandingScreen').default).toBe(LandingPage);
});
