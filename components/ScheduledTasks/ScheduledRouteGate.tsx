import { Redirect, useGlobalSearchParams } from 'expo-router';
import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { Loader } from '@/components/kit';
import { useScheduledTasksV2Status } from '@/lib/flags';
import { useTheme } from '@/lib/theme';

import { scheduledRedirect } from './routeParams';

/**
 * /tasks and /scheduled are one feature in two forms; the flag picks the form, and a visit to the other one is
 * sent over with its parameters. Nothing is drawn until the flags have settled, so the wrong form never flashes.
 */
export function ScheduledRouteGate({ route, children }: { route: string; children: ReactNode }) {
  const theme = useTheme();
  const params = useGlobalSearchParams();
  const { isEnabled, isSettled } = useScheduledTasksV2Status();
  if (!isSettled) {
    return (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <Loader size="small" />
      </View>
    );
  }
  const target = scheduledRedirect(route, isEnabled, params);
  if (target) return <Redirect href={target as never} />;
  return <>{children}</>;
}
