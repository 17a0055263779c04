import type { BottomTabBarProps } from 'expo-router/tabs';
import { Pressable, StyleSheet, Text, View } from 'react-native';

import { t } from '@/lib/i18n/shim';
import { FONT_FAMILY, sharedTokens, space } from '@/lib/theme/tokens';
import { preloadRouteBundle } from '@/lib/routes/bundles';

import { isHovered, px, useFrameTheme } from './useFrameTheme';

// Labels of the tab rail, by tab folder.
export const TAB_LABELS: Record<string, { key: string; label: string }> = {
  h: { key: 'tabs.home', label: 'Home' },
  compose: { key: 'tabs.compose', label: 'New message' },
  r: { key: 'tabs.threads', label: 'Threads' },
  d: { key: 'tabs.directMessages', label: 'Direct messages' },
  n: { key: 'tabs.activity', label: 'Activity' },
  t: { key: 'tabs.tasks', label: 'Tasks' },
  scheduled: { key: 'tabs.scheduled', label: 'Scheduled' },
  tasks: { key: 'tabs.scheduledTasks', label: 'Scheduled tasks' },
  sessions: { key: 'tabs.sessions', label: 'Sessions' },
  o: { key: 'tabs.sent', label: 'Sent' },
  q: { key: 'tabs.search', label: 'Search' },
  l: { key: 'tabs.library', label: 'Library' },
  b: { key: 'tabs.bookmarks', label: 'Bookmarks' },
  live: { key: 'tabs.live', label: 'Live' },
  settings: { key: 'tabs.settings', label: 'Settings' },
  more: { key: 'tabs.more', label: 'More' },
};

// A plain side rail over the tab routes, until the navigation chrome replaces it.
export function TabRail({ state, navigation }: BottomTabBarProps) {
  const theme = useFrameTheme();
  return (
    <View
      role="tablist"
      style={[
        styles.rail,
        {
          backgroundColor: theme.panel.sidebar,
          borderRightColor: theme.border.subtle,
          paddingVertical: px(theme.spacing[4]),
          paddingHorizontal: px(theme.spacing[3]),
          gap: px(theme.spacing[1]),
        },
      ]}
    >
      <Text style={[styles.brand, { color: theme.text, fontSize: px(theme.fontSize.large), marginBottom: px(theme.spacing[4]) }]}>
        Corvessa
      </Text>
      {state.routes.map((route, index) => {
        const label = TAB_LABELS[route.name];
        if (!label) return null;
        const focused = state.index === index;
        const path = `/${route.name}`;
        const open = () => {
          preloadRouteBundle(path).catch(() => {});
          const event = navigation.emit({ type: 'tabPress', target: route.key, canPreventDefault: true });
          if (!focused && !event.defaultPrevented) navigation.navigate(route.name, route.params);
        };
        return (
          <Pressable
            key={route.key}
            role="tab"
            aria-selected={focused}
            onPress={open}
            onHoverIn={() => preloadRouteBundle(path).catch(() => {})}
            onFocus={() => preloadRouteBundle(path).catch(() => {})}
            style={(state) => [
              styles.item,
              {
                borderRadius: px(theme.borderRadius.small),
                paddingHorizontal: px(theme.spacing[3]),
                backgroundColor: focused || isHovered(state) ? theme.activeHover : 'transparent',
              },
            ]}
          >
            <Text
              numberOfLines={1}
              style={{
                fontFamily: FONT_FAMILY.sans,
                color: focused ? theme.text : theme.secondary,
                fontSize: px(theme.fontSize.small),
                fontWeight: focused ? '600' : '400',
              }}
            >
              {t(label.key, label.label)}
            </Text>
          </Pressable>
        );
      })}
    </View>
  );
}

const styles = StyleSheet.create({
  rail: { width: px(sharedTokens.layout.tabRailWidth), height: '100%', borderRightWidth: px(sharedTokens.borderWidth.thin) },
  brand: { fontFamily: FONT_FAMILY.sans, fontWeight: '700', paddingHorizontal: space(3) },
  item: { height: px(sharedTokens.layout.tabRailItem), justifyContent: 'center' },
});
