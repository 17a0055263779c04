import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { LeftSidePanel, useLeftSidePanelContext } from '@/components/navigation/LeftSidePanel';
import { useScreenSm } from '@/lib/theme';

import { ActivitiesPanel } from './ActivitiesPanel';

/** The Activities tab: on large screens the list is the side panel beside the tab's pages. */
export function ActivitiesLayout({ children }: { children?: ReactNode }) {
  const small = useScreenSm();
  const { showSidebar } = useLeftSidePanelContext();
  if (small) return <>{children}</>;
  return (
    <View style={{ flex: 1, flexDirection: 'row' }}>
      {showSidebar ? (
        <LeftSidePanel>
          <ActivitiesPanel />
        </LeftSidePanel>
      ) : null}
      <View style={{ flex: 1 }}>{children}</View>
    </View>
  );
}
