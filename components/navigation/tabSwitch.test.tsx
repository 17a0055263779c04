import { act, fireEvent, render, screen } from '@testing-library/react';
import React, { useEffect } from 'react';
import { Pressable, Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';

import { fadeInNextRoute, takeFadeRequest } from './RouteFade';
import type { NavbarTabItem } from './tabs';
import {
  TAB_SWITCH_COVER_MAX_MS,
  TAB_SWITCH_LIFT_MS,
  TabSwitchCurtain,
  TabSwitchProvider,
  tabsNavigatorSnapshot,
  useOptimisticActiveTab,
  type OptimisticTabHandlers,
  type TabsNavigatorSnapshot,
} from './tabSwitch';

jest.mock('expo-router', () => ({ useNavigationContainerRef: () => ({ isReady: () => false, getRootState: () => undefined }) }));

const item = (key: string, href = `/${key}`): NavbarTabItem => ({ key, href, titleKey: key, title: key, icon: 'home' });
const ITEMS = [item('h'), item('n'), item('l'), item('bookmarks', '/b')];

let handlers: Record<string, OptimisticTabHandlers> = {};

function Bar({ activeTab, onSelect }: { activeTab: string; onSelect: (item: NavbarTabItem) => void }) {
  const { highlighted, handlersFor } = useOptimisticActiveTab(activeTab);
  const current: Record<string, OptimisticTabHandlers> = Object.fromEntries(ITEMS.map((i) => [i.key, handlersFor(i, onSelect)]));
  // The tests call the press-in and press-out handlers directly.
  useEffect(() => {
    handlers = current;
  });
  return (
    <>
      {ITEMS.map((i) => (
        <Pressable key={i.key} role="tab" aria-selected={highlighted === i.key} accessibilityLabel={i.key} onPress={current[i.key].onPress}>
          <Text>{i.key}</Text>
        </Pressable>
      ))}
    </>
  );
}

const METRICS = { frame: { x: 0, y: 0, width: 390, height: 800 }, insets: { top: 20, left: 0, right: 0, bottom: 0 } };

function setup(initialNavigator: TabsNavigatorSnapshot = { focused: 'h', mounted: new Set(['h']) }) {
  let navigator = initialNavigator;
  const onSelect = jest.fn();
  const tree = (activeTab: string) => (
    <SafeAreaProvider initialMetrics={METRICS}>
      <TabSwitchProvider activeTab={activeTab} readNavigator={() => navigator}>
        <Bar activeTab={activeTab} onSelect={onSelect} />
        <TabSwitchCurtain />
      </TabSwitchProvider>
    </SafeAreaProvider>
  );
  const view = render(tree('h'));
  return {
    onSelect,
    /** The route has switched to `tab`: the navigator now focuses it. */
    activate(tab: string, route = tab) {
      navigator = { focused: route, mounted: new Set([...navigator.mounted, route]) };
      view.rerender(tree(tab));
    },
    setNavigator(next: TabsNavigatorSnapshot) {
      navigator = next;
    },
  };
}

const curtain = () => screen.queryByTestId('tab-switch-curtain');
const selectedTab = () => screen.getAllByRole('tab').find((el) => el.getAttribute('aria-selected') === 'true')?.getAttribute('aria-label');
const press = (key: string) => fireEvent.click(screen.getByRole('tab', { name: key }));
const advance = (ms: number) => act(() => void jest.advanceTimersByTime(ms));

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

describe('tab-switch curtain', () => {
  it('covers the first visit of a tab with the room skeleton and lifts it once the tab is active', () => {
    const app = setup();
    press('n');
    expect(curtain()).not.toBeNull();
    expect(screen.getByRole('progressbar')).toBeTruthy();
    expect(getComputedStyle(curtain()!).pointerEvents).toBe('none');
    expect(selectedTab()).toBe('n');
    expect(app.onSelect).toHaveBeenCalledWith(expect.objectContaining({ key: 'n' }));
    // A cover suppresses the route fade.
    fadeInNextRoute();
    expect(takeFadeRequest()).toBe(false);

    app.activate('n');
    advance(TAB_SWITCH_LIFT_MS + 50);
    expect(curtain()).toBeNull();
    fadeInNextRoute();
    expect(takeFadeRequest()).toBe(true);
  });

  it('does not cover a tab shown before, in either direction', () => {
    const app = setup();
    press('n');
    app.activate('n');
    advance(TAB_SWITCH_LIFT_MS + 50);

    press('h');
    expect(curtain()).toBeNull();
    app.activate('h');
    press('n');
    expect(curtain()).toBeNull();
  });

  it('does not cover a tab whose screen is mounted or preloaded', () => {
    setup({ focused: 'h', mounted: new Set(['h', 'l', 'b']) });
    press('l');
    expect(curtain()).toBeNull();
    press('bookmarks');
    expect(curtain()).toBeNull();
  });

  it.each(['metaKey', 'ctrlKey', 'shiftKey', 'altKey'])('does not cover a press with %s held, which still selects the tab', (modifier) => {
    const app = setup();
    const event = { nativeEvent: { [modifier]: true } } as never;
    act(() => {
      handlers.n.onPressIn(event);
      handlers.n.onPressOut(event);
      handlers.n.onPress(event);
    });
    advance(10);
    expect(curtain()).toBeNull();
    expect(selectedTab()).toBe('h');
    expect(app.onSelect).toHaveBeenCalledTimes(1);
  });

  it('covers on press-in; a press-out that no press follows cancels the cover and the highlight', () => {
    const app = setup();
    act(() => handlers.n.onPressIn());
    expect(curtain()).not.toBeNull();
    expect(selectedTab()).toBe('n');
    act(() => handlers.n.onPressOut());
    advance(0);
    expect(selectedTab()).toBe('h');
    advance(TAB_SWITCH_LIFT_MS + 50);
    expect(curtain()).toBeNull();
    expect(app.onSelect).not.toHaveBeenCalled();
  });

  it('keeps the cover when the press follows the press-out', () => {
    const app = setup();
    act(() => {
      handlers.n.onPressIn();
      handlers.n.onPressOut();
      handlers.n.onPress();
    });
    advance(10);
    expect(curtain()).not.toBeNull();
    expect(selectedTab()).toBe('n');
    expect(app.onSelect).toHaveBeenCalledTimes(1);
  });

  it('lifts after 3000 ms when the tab never becomes active', () => {
    setup();
    press('n');
    advance(TAB_SWITCH_COVER_MAX_MS - 1);
    expect(curtain()).not.toBeNull();
    advance(1 + TAB_SWITCH_LIFT_MS + 50);
    expect(curtain()).toBeNull();
  });

  it('never covers a press on the active tab', () => {
    setup();
    act(() => handlers.h.onPressIn());
    press('h');
    expect(curtain()).toBeNull();
  });
});

describe('tabsNavigatorSnapshot', () => {
  const tabs = {
    index: 1,
    routes: [
      { name: 'h', key: 'h-1' },
      { name: 'n', key: 'n-1' },
      { name: 'l', key: 'l-1' },
      { name: 'sessions', key: 's-1' },
    ],
    history: [{ type: 'route', key: 'h-1' }, { type: 'route', key: 'n-1' }],
    preloadedRouteKeys: ['l-1'],
  };

  it('finds the tabs navigator under the groups: its focused route and the visited or preloaded ones', () => {
    const root = { index: 0, routes: [{ name: '(protected)', key: 'p', state: { index: 0, routes: [{ name: '(tabs)', key: 't', state: tabs }] } }] };
    const snapshot = tabsNavigatorSnapshot(root);
    expect(snapshot.focused).toBe('n');
    expect([...snapshot.mounted].sort()).toEqual(['h', 'l', 'n']);
  });

  it.each([
    ['no state', undefined],
    ['no tabs navigator', { routes: [{ name: 'index', key: 'i' }] }],
  ])('knows nothing with %s', (_case, root) => {
    expect(tabsNavigatorSnapshot(root)).toEqual({ mounted: new Set() });
  });
});
