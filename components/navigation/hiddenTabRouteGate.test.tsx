import { render, screen } from '@testing-library/react';
import React from 'react';
import { Text } from 'react-native';

import { createHiddenTabRouteGate, hiddenTabRouteGateFor, tabOfRouteName, tabScreenLayout, useTabRouteInfo } from './hiddenTabRouteGate';

interface Route {
  segments: string[];
  pathname: string;
  params: Record<string, string>;
}

let mockRoute: Route;
jest.mock('expo-router', () => ({
  useSegments: () => mockRoute.segments,
  usePathname: () => mockRoute.pathname,
  // A fresh but equal object on every call: the gate must compare routes by value, or it would render forever.
  useGlobalSearchParams: () => ({ ...mockRoute.params }),
}));

// Route objects as the router hands them out: a new object per navigation.
const at = (pathname: string, params: Record<string, string> = {}): Route => {
  const parts = pathname.split('/').filter(Boolean);
  return { segments: ['(protected)', '(tabs)', ...parts], pathname, params };
};

function Probe({ name }: { name: string }) {
  const info = useTabRouteInfo();
  return <Text testID={name}>{`${info.pathname} ${JSON.stringify(info.params)}`}</Text>;
}

const HomeGate = createHiddenTabRouteGate('h');
const ActivityGate = createHiddenTabRouteGate('n');

function Tabs() {
  return (
    <>
      <HomeGate>
        <Probe name="home" />
      </HomeGate>
      <ActivityGate>
        <Probe name="activity" />
      </ActivityGate>
    </>
  );
}

const shown = (name: string) => screen.queryByTestId(name)?.textContent ?? null;

describe('hidden tab route gate', () => {
  it('gives the showing tab the live route and keeps a hidden tab on the route it was left at', () => {
    mockRoute = at('/h/room-1', { roomId: 'room-1' });
    const view = render(<Tabs />);
    expect(shown('home')).toBe('/h/room-1 {"roomId":"room-1"}');

    mockRoute = at('/h/room-2', { roomId: 'room-2' });
    view.rerender(<Tabs />);
    expect(shown('home')).toBe('/h/room-2 {"roomId":"room-2"}');

    // Other tabs' routes, even with a param of the same name, do not reach the hidden home tab.
    mockRoute = at('/n/abc/r/room-9', { notificationId: 'abc', roomId: 'room-9' });
    view.rerender(<Tabs />);
    expect(shown('home')).toBe('/h/room-2 {"roomId":"room-2"}');
    expect(shown('activity')).toBe('/n/abc/r/room-9 {"notificationId":"abc","roomId":"room-9"}');

    mockRoute = at('/n');
    view.rerender(<Tabs />);
    expect(shown('home')).toBe('/h/room-2 {"roomId":"room-2"}');

    // Back on its tab, it follows the live route again; activities now keep theirs.
    mockRoute = at('/h');
    view.rerender(<Tabs />);
    expect(shown('home')).toBe('/h {}');
    expect(shown('activity')).toBe('/n {}');
  });

  it('renders nothing for a tab that has not shown yet', () => {
    mockRoute = at('/h');
    render(<Tabs />);
    expect(shown('home')).toBe('/h {}');
    expect(shown('activity')).toBeNull();
  });

  it('keeps one gate per tab, whatever the route name below it', () => {
    expect(tabOfRouteName('evidence/[roomId]/[sourceId]')).toBe('evidence');
    expect(hiddenTabRouteGateFor('evidence/[roomId]/[sourceId]')).toBe(hiddenTabRouteGateFor('evidence'));
    expect(hiddenTabRouteGateFor('h')).not.toBe(hiddenTabRouteGateFor('n'));
  });

  describe('tab screen layout', () => {
    // The activities stack, its "replies" child a layout of its own, as the navigator wraps each of its screens.
    const activities = tabScreenLayout('n', ['replies']);
    const screen = (routeName: string, probe: string) => <>{activities({ route: { name: routeName }, children: <Probe name={probe} /> })}</>;
    // A nested layout renders a navigator, which reads no tab route information itself.
    const layout = (routeName: string, marker: string) => <>{activities({ route: { name: routeName }, children: <Text testID={marker}>stack</Text> })}</>;
    const both = () => (
      <>
        {layout('replies', 'replies-layout')}
        {screen('index', 'activity-page')}
      </>
    );

    it('never holds back a nested layout, even in the render before the router names its tab', () => {
      // The tab's first render: the router's route information still names the page it came from.
      mockRoute = { segments: ['(protected)'], pathname: '/', params: {} };
      const view = render(both());
      // A navigator held back here would drop its route from the address: /n/replies would show as /n.
      expect(shown('replies-layout')).toBe('stack');
      expect(shown('activity-page')).toBeNull();

      mockRoute = at('/n/replies');
      view.rerender(both());
      expect(shown('replies-layout')).toBe('stack');
      expect(shown('activity-page')).toBe('/n/replies {}');
    });

    it('keeps a page of a hidden tab on the route its tab was left at', () => {
      mockRoute = at('/n/r/room-3', { roomId: 'room-3' });
      const view = render(screen('r/[roomId]', 'room'));
      mockRoute = at('/h/room-42', { roomId: 'room-42' });
      view.rerender(screen('r/[roomId]', 'room'));
      expect(shown('room')).toBe('/n/r/room-3 {"roomId":"room-3"}');
    });
  });

  it('refuses to give route information outside a tab screen', () => {
    mockRoute = at('/h');
    const consoleError = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      expect(() => render(<Probe name="loose" />)).toThrow('only available inside a tab screen');
    } finally {
      consoleError.mockRestore();
    }
  });
});
