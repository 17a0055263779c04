import React from 'react';

import { SidePanelIndex } from '@/components/navigation/SidePanelLayout';
import { t } from '@/lib/i18n';
import { useNotificationRedirect } from '@/lib/notifications';

import { ActivitiesPanel } from './ActivitiesPanel';

/** /n: the list on small screens; beside the side panel's list, an empty card. */
export function ActivitiesIndex() {
  // A notification handed over in the URL (a push or a deep link) opens at its route.
  useNotificationRedirect();
  return (
    <SidePanelIndex
      pageTitle={t('notifications:pageTitle', 'Activity')}
      list={<ActivitiesPanel />}
      emptyTestID="activities-empty-card"
      emptyIcon="alert"
      emptyTitle={t('notifications:selectTitle', 'Select an activity')}
      emptyText={t('notifications:selectText', 'Open a notification to see it here.')}
    />
  );
}
