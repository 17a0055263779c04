import React from 'react';
import { View } from 'react-native';

import { EmptyState } from '@/components/kit';
import { PageTitle } from '@/components/frame/PageTitle';
import { t } from '@/lib/i18n';
import { useNotificationRedirect } from '@/lib/notifications';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { ActivitiesPanel } from './ActivitiesPanel';

/** /n: the list on small screens; beside the side panel's list, an empty card. */
export function ActivitiesIndex() {
  const theme = useTheme();
  const small = useScreenSm();
  // A notification handed over in the URL (a push or a deep link) opens at its route.
  useNotificationRedirect();
  return (
    <>
      <PageTitle name={t('notifications:pageTitle', 'Activity')} />
      {small ? (
        <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
          <ActivitiesPanel />
        </View>
      ) : (
        <View style={{ flex: 1, padding: space(4), backgroundColor: theme.panel.body }}>
          <View testID="activities-empty-card" style={{ flex: 1, borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.main, justifyContent: 'center' }}>
            <EmptyState icon="alert" title={t('notifications:selectTitle', 'Select an activity')} description={t('notifications:selectText', 'Open a notification to see it here.')} />
          </View>
        </View>
      )}
    </>
  );
}
