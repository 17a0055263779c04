import { Tabs, useSegments } from 'expo-router';
import React, { useEffect } from 'react';

import { MacDesktopFrame } from '@/components/Layout/MacDesktopFrame';
import { AppShell } from '@/components/navigation/AppShell';
import { hiddenTabRouteGateFor, ROOM_TAB_SEGMENT_INDEX, type TabScreenLayoutArgs } from '@/components/navigation/hiddenTabRouteGate';
import { schedulePreloadChildRouteBundles, TAB_NAMES } from '@/lib/routes';
import { useTheme } from '@/lib/theme';

const TAB_STACKS: readonly string[] = TAB_NAMES;

// Each tab's stack gates its own pages (TabStack): a gate never holds back a navigator. Only the pages placed
// straight in this navigator are gated here.
function tabsScreenLayout({ route, children }: TabScreenLayoutArgs) {
  if (TAB_STACKS.includes(route.name)) return <>{children}</>;
  const Gate = hiddenTabRouteGateFor(route.name);
  return <Gate>{children}</Gate>;
}

export default function TabsLayout() {
  const theme = useTheme();
  const segments = useSegments() as string[];
  const tab = segments[ROOM_TAB_SEGMENT_INDEX];
  useEffect(() => {
    if (!tab) return;
    return schedulePreloadChildRouteBundles(`/${tab}`);
  }, [tab]);

  return (
    <MacDesktopFrame>
      <AppShell>
        <Tabs
          initialRouteName="h"
          backBehavior="fullHistory"
          tabBar={() => null}
          screenOptions={{ headerShown: false, animation: 'none', freezeOnBlur: false, sceneStyle: { backgroundColor: theme.panel.body } }}
          screenLayout={tabsScreenLayout}
        >
          {TAB_NAMES.map((name) => (
            <Tabs.Screen key={name} name={name} />
          ))}
          <Tabs.Screen name="evidence/[roomId]/[sourceId]" options={{ href: null }} />
        </Tabs>
      </AppShell>
    </MacDesktopFrame>
  );
}
