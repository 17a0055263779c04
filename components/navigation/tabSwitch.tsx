import { useNavigationContainerRef } from 'expo-router';
import React, { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Animated, Easing, StyleSheet, View, type GestureResponderEvent } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';

import { RowSkeleton } from '@/components/kit';
import { px, useTheme } from '@/lib/theme';

import { setCurtainCovering } from './RouteFade';
import type { NavbarTabItem } from './tabs';

// On small screens a tab whose screen has never been drawn is covered by a curtain with a room-list skeleton
// while its screen (and its chunk) comes up, instead of flashing an empty frame.

export const TAB_SWITCH_COVER_MAX_MS = 3000;
export const TAB_SWITCH_LIFT_MS = 160;

/** What the tabs navigator holds at the moment of a press: the focused route and the routes still mounted. */
export interface TabsNavigatorSnapshot {
  focused?: string;
  mounted: ReadonlySet<string>;
}

interface NavState {
  index?: number;
  routes: { name: string; key: string; state?: NavState }[];
  history?: unknown[];
  preloadedRouteKeys?: string[];
}

const TABS_GROUP = '(tabs)';

/** The tabs navigator's routes in a navigation state tree: its focused route, and those visited or preloaded. */
export function tabsNavigatorSnapshot(root: NavState | undefined): TabsNavigatorSnapshot {
  const find = (state: NavState | undefined): NavState | undefined => {
    if (!state) return undefined;
    for (const route of state.routes) {
      if (route.name === TABS_GROUP) return route.state;
      const inner = find(route.state);
      if (inner) return inner;
    }
    return undefined;
  };
  const tabs = find(root);
  if (!tabs) return { mounted: new Set() };
  const nameOf = new Map(tabs.routes.map((r) => [r.key, r.name]));
  const mounted = new Set<string>();
  for (const entry of tabs.history ?? []) {
    const key = (entry as { key?: string }).key;
    const name = key === undefined ? undefined : nameOf.get(key);
    if (name) mounted.add(name);
  }
  for (const key of tabs.preloadedRouteKeys ?? []) {
    const name = nameOf.get(key);
    if (name) mounted.add(name);
  }
  const focused = tabs.routes[tabs.index ?? 0]?.name;
  return { focused, mounted };
}

export interface TabSwitchContextValue {
  coverTabSwitch(tabKey: string, routeName: string): void;
  cancelTabSwitch(): void;
  /** The tab the curtain is waiting for, while it covers. */
  coveringTab: string | null;
}

const NO_TAB_SWITCH: TabSwitchContextValue = { coverTabSwitch: () => undefined, cancelTabSwitch: () => undefined, coveringTab: null };

const TabSwitchContext = createContext<TabSwitchContextValue>(NO_TAB_SWITCH);

export function useTabSwitch(): TabSwitchContextValue {
  return useContext(TabSwitchContext);
}

function useNavigatorSnapshotReader(): () => TabsNavigatorSnapshot {
  const ref = useNavigationContainerRef();
  return useCallback(() => {
    try {
      return tabsNavigatorSnapshot(ref.isReady() ? (ref.getRootState() as unknown as NavState) : undefined);
    } catch {
      return { mounted: new Set<string>() };
    }
  }, [ref]);
}

type CurtainPhase = 'hidden' | 'covering' | 'lifting';

interface CurtainState {
  phase: CurtainPhase;
  opacity: Animated.Value;
}

const CurtainContext = createContext<CurtainState | null>(null);

export interface TabSwitchProviderProps {
  /** The navigation's active tab key. */
  activeTab: string;
  children?: ReactNode;
  /** Reads the tabs navigator at press time; the app's navigation container by default. */
  readNavigator?: () => TabsNavigatorSnapshot;
}

export function TabSwitchProvider({ activeTab, children, readNavigator }: TabSwitchProviderProps) {
  const defaultReader = useNavigatorSnapshotReader();
  const read = readNavigator ?? defaultReader;
  const shown = useRef(new Set<string>());
  const [coveringTab, setCoveringTab] = useState<string | null>(null);
  const [phase, setPhase] = useState<CurtainPhase>('hidden');
  const [opacity] = useState(() => new Animated.Value(0));
  const deadline = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // Mirrors coveringTab for the callbacks, which must not wait for a render to see a cover begin or end.
  const covering = useRef<string | null>(null);

  const lift = useCallback(() => {
    clearTimeout(deadline.current);
    deadline.current = undefined;
    if (covering.current === null) return;
    covering.current = null;
    setCoveringTab(null);
    setCurtainCovering(false);
    setPhase('lifting');
    Animated.timing(opacity, { toValue: 0, duration: TAB_SWITCH_LIFT_MS, easing: Easing.out(Easing.quad), useNativeDriver: false }).start(({ finished }) => {
      // A cover that started meanwhile keeps its skeleton.
      if (finished) setPhase((p) => (p === 'lifting' ? 'hidden' : p));
    });
  }, [opacity]);

  const coverTabSwitch = useCallback(
    (tabKey: string, routeName: string) => {
      const navigator = read();
      if (navigator.focused) shown.current.add(navigator.focused);
      if (tabKey === activeTab || shown.current.has(routeName) || navigator.mounted.has(routeName)) {
        lift();
        return;
      }
      opacity.stopAnimation();
      opacity.setValue(1);
      setCurtainCovering(true);
      setPhase('covering');
      covering.current = tabKey;
      setCoveringTab(tabKey);
      clearTimeout(deadline.current);
      deadline.current = setTimeout(lift, TAB_SWITCH_COVER_MAX_MS);
    },
    [activeTab, lift, opacity, read],
  );

  // The pressed tab has become the active one: its screen is up.
  useEffect(() => {
    if (coveringTab !== null && coveringTab === activeTab) lift();
  }, [activeTab, coveringTab, lift]);

  useEffect(
    () => () => {
      clearTimeout(deadline.current);
      setCurtainCovering(false);
    },
    [],
  );

  const value = useMemo(() => ({ coverTabSwitch, cancelTabSwitch: lift, coveringTab }), [coverTabSwitch, coveringTab, lift]);
  const curtain = useMemo(() => ({ phase, opacity }), [opacity, phase]);
  return (
    <TabSwitchContext.Provider value={value}>
      <CurtainContext.Provider value={curtain}>{children}</CurtainContext.Provider>
    </TabSwitchContext.Provider>
  );
}

/** The curtain over the tab content; it never takes pointer events. */
export function TabSwitchCurtain() {
  const curtain = useContext(CurtainContext);
  const theme = useTheme();
  const insets = useSafeAreaInsets();
  if (!curtain || curtain.phase === 'hidden') return null;
  return (
    <Animated.View
      testID="tab-switch-curtain"
      pointerEvents="none"
      style={[StyleSheet.absoluteFill, { backgroundColor: theme.panel.body, opacity: curtain.opacity, zIndex: 10 }]}
    >
      <View style={{ marginTop: insets.top + px(theme.spacing[8]) }}>
        <RowSkeleton preset="room" />
      </View>
    </Animated.View>
  );
}

/** The tabs navigator's route name for a navigation item: the first segment of its href. */
export function routeNameOfItem(item: Pick<NavbarTabItem, 'href'>): string {
  return item.href.split('?')[0].split('/').filter(Boolean)[0] ?? '';
}

function hasModifierKey(event: GestureResponderEvent | undefined): boolean {
  const native = event?.nativeEvent as { metaKey?: boolean; ctrlKey?: boolean; shiftKey?: boolean; altKey?: boolean } | undefined;
  return !!native && !!(native.metaKey || native.ctrlKey || native.shiftKey || native.altKey);
}

export interface OptimisticTabHandlers {
  onPressIn(event?: GestureResponderEvent): void;
  onPressOut(event?: GestureResponderEvent): void;
  onPress(event?: GestureResponderEvent): void;
}

/**
 * The highlighted tab of the bottom bar, ahead of the route: a press-in (or a plain press from the keyboard) on
 * another tab highlights it and covers the switch; a press-out that no press follows puts both back. A press with
 * Meta, Ctrl, Shift or Alt is never covered.
 */
export function useOptimisticActiveTab(activeTab: string) {
  const { coverTabSwitch, cancelTabSwitch } = useTabSwitch();
  const [optimistic, setOptimistic] = useState<string | null>(null);
  const [seenActive, setSeenActive] = useState(activeTab);
  // A change of the active tab ends the optimistic highlight (adjusted during render, before it is drawn).
  if (seenActive !== activeTab) {
    setSeenActive(activeTab);
    setOptimistic(null);
  }
  const pendingCancel = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(pendingCancel.current), []);

  const begin = useCallback(
    (item: NavbarTabItem, event: GestureResponderEvent | undefined) => {
      if (item.key === activeTab || hasModifierKey(event)) return;
      setOptimistic(item.key);
      coverTabSwitch(item.key, routeNameOfItem(item));
    },
    [activeTab, coverTabSwitch],
  );

  const handlersFor = useCallback(
    (item: NavbarTabItem, select: (item: NavbarTabItem) => void): OptimisticTabHandlers => ({
      onPressIn: (event) => {
        clearTimeout(pendingCancel.current);
        begin(item, event);
      },
      // The press, when there is one, comes right after the press-out in the same input event.
      onPressOut: () => {
        clearTimeout(pendingCancel.current);
        pendingCancel.current = setTimeout(() => {
          setOptimistic(null);
          cancelTabSwitch();
        }, 0);
      },
      onPress: (event) => {
        clearTimeout(pendingCancel.current);
        begin(item, event);
        select(item);
      },
    }),
    [begin, cancelTabSwitch],
  );

  return { highlighted: optimistic ?? activeTab, handlersFor };
}
