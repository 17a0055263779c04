import React, { type ReactNode } from 'react';

import { SidePanelLayout } from '@/components/navigation/SidePanelLayout';

import { ActivitiesPanel } from './ActivitiesPanel';
import { DraftsSentLayers } from './drafts/DraftsSentLayers';

/** The Activities tab: on large screens the list is the side panel beside the tab's pages. */
export function ActivitiesLayout({ children }: { children?: ReactNode }) {
  return (
    <SidePanelLayout panel={<ActivitiesPanel />}>
      <DraftsSentLayers>{children}</DraftsSentLayers>
    </SidePanelLayout>
  );
}
