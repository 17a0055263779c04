import { render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { isMacDesktop } from '@/lib/platform';
import { lightTheme } from '@/lib/theme';

import PublicLayout from '../../app/(public)/_layout';
import TabsLayout from '../../app/(protected)/(tabs)/_layout';

jest.mock('@/lib/platform/macDesktop', () => ({ ...jest.requireActual('@/lib/platform/macDesktop'), isMacDesktop: jest.fn() }));

// The layouts' own children are beside the point here: the router and the application shell draw a marker.
jest.mock('expo-router', () => {
  const { Text: RNText } = jest.requireActual('react-native');
  function Tabs() {
    return <RNText>tab screens</RNText>;
  }
  Tabs.Screen = function Screen() {
    return null;
  };
  function Slot() {
    return <RNText>public page</RNText>;
  }
  return { Slot, Tabs, useSegments: () => ['(protected)', '(tabs)', 'h'] };
});
jest.mock('@/components/navigation/AppShell', () => ({
  AppShell: function AppShell({ children }: { children: React.ReactNode }) {
    return <>{children}</>;
  },
}));
jest.mock('@/lib/routes/bundles', () => ({ schedulePreloadChildRouteBundles: () => () => {} }));

const macDesktop = isMacDesktop as jest.Mock;

const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

describe.each([
  ['tabs layout', TabsLayout, 'tab screens'],
  ['public layout', PublicLayout, 'public page'],
])('%s title-bar strip', (_name, Layout, content) => {
  it('on macOS in the desktop shell: a 32 px drag region over the dock colour, the content below a thin border', () => {
    macDesktop.mockReturnValue(true);
    render(wrap(<Layout />));
    const region = screen.getByTestId('macos-drag-region');
    expect(region.getAttribute('data-drag-region')).toBe('');
    const strip = getComputedStyle(region);
    expect([strip.position, strip.top, strip.left, strip.right, strip.height, strip.zIndex]).toEqual(['absolute', '0px', '0px', '0px', '32px', '50']);

    const frame = getComputedStyle(region.parentElement!);
    expect([frame.backgroundColor, frame.paddingTop]).toEqual(['rgb(251, 249, 246)', '32px']);
    const body = screen.getByText(content).parentElement!;
    expect(body.parentElement).toBe(region.parentElement);
    expect(getComputedStyle(body).borderTopWidth).toBe('1px');
  });

  it('elsewhere: no strip, no padding', () => {
    macDesktop.mockReturnValue(false);
    render(wrap(<Layout />));
    expect(screen.queryByTestId('macos-drag-region')).toBeNull();
    expect(screen.getByText(content)).toBeTruthy();
  });
});

describe('isMacDesktop', () => {
  const { isMacDesktop: realIsMacDesktop } = jest.requireActual('@/lib/platform/macDesktop') as typeof import('@/lib/platform/macDesktop');
  const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)';
  const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
  const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)';

  afterEach(() => {
    delete (window as unknown as { __CORVESSA__?: unknown }).__CORVESSA__;
    jest.restoreAllMocks();
  });

  it.each([
    ['the shell on macOS', true, MAC, true],
    ['the shell on Linux', true, LINUX, false],
    ['the shell on Windows', true, WINDOWS, false],
    ['a browser on macOS', false, MAC, false],
  ])('%s: %s', (_name, inShell, ua, expected) => {
    if (inShell) (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = {};
    jest.spyOn(window.navigator, 'userAgent', 'get').mockReturnValue(ua);
    expect(realIsMacDesktop()).toBe(expected);
  });
});
