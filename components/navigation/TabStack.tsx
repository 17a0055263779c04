import { Stack } from 'expo-router';
import React, { useMemo } from 'react';

import { tabScreenLayout } from './hiddenTabRouteGate';

export interface TabStackProps {
  /** The tab this stack's pages belong to (its URL segment). */
  tab: string;
  /** Child routes of this stack that are layouts of their own and gate their own pages. */
  nestedLayouts?: readonly string[];
}

const SCREEN_OPTIONS = { headerShown: false } as const;

/** The navigator of one tab: a headerless stack whose pages sit behind the tab's route-information gate. */
export function TabStack({ tab, nestedLayouts }: TabStackProps) {
  const screenLayout = useMemo(() => tabScreenLayout(tab, nestedLayouts), [tab, nestedLayouts]);
  return <Stack screenOptions={SCREEN_OPTIONS} screenLayout={screenLayout} />;
}
