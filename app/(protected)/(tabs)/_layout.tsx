import { Tabs, useSegments } from 'expo-router';
import { useEffect } from 'react';

import { TAB_LABELS, TabRail } from '@/components/frame/TabRail';
import { t } from '@/lib/i18n/shim';
import { TAB_NAMES } from '@/lib/routes/constants';
import { schedulePreloadChildRouteBundles } from '@/lib/routes/bundles';

export default function TabsLayout() {
  const segments = useSegments() as string[];
  const tab = segments[2];
  useEffect(() => {
    if (!tab) return;
    return schedulePreloadChildRouteBundles(`/${tab}`);
  }, [tab]);

  return (
    <Tabs
      tabBar={(props) => <TabRail {...props} />}
      screenOptions={{ headerShown: false, tabBarPosition: 'left' }}
    >
      {TAB_NAMES.map((name) => (
        <Tabs.Screen key={name} name={name} options={{ title: t(TAB_LABELS[name].key, TAB_LABELS[name].label) }} />
      ))}
      <Tabs.Screen name="evidence/[roomId]/[sourceId]" options={{ href: null }} />
    </Tabs>
  );
}
