import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { EmptyState } from '@/components/kit';
import type { IconName } from '@/components/kit/icons';
import { PageTitle } from '@/components/frame/PageTitle';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { LeftSidePanel, useLeftSidePanelContext } from './LeftSidePanel';

// A tab whose list is its side panel: on large screens the list stands beside the tab's pages, on small ones the
// list is the tab's index page.

export function SidePanelLayout({ panel, children }: { panel: ReactNode; children?: ReactNode }) {
  const small = useScreenSm();
  const { showSidebar } = useLeftSidePanelContext();
  if (small) return <>{children}</>;
  return (
    <View style={{ flex: 1, flexDirection: 'row' }}>
      {showSidebar ? <LeftSidePanel>{panel}</LeftSidePanel> : null}
      <View style={{ flex: 1 }}>{children}</View>
    </View>
  );
}

export interface SidePanelIndexProps {
  pageTitle: string;
  /** The list, shown as the page on small screens. */
  list: ReactNode;
  /** The card beside the side panel's list on large screens. */
  emptyTestID: string;
  emptyIcon: IconName;
  emptyTitle: string;
  emptyText: string;
}

/** The tab's index: the list on small screens; beside the side panel's list, an empty card. */
export function SidePanelIndex({ pageTitle, list, emptyTestID, emptyIcon, emptyTitle, emptyText }: SidePanelIndexProps) {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <>
      <PageTitle name={pageTitle} />
      {small ? (
        <View style={{ flex: 1, backgroundColor: theme.panel.main }}>{list}</View>
      ) : (
        <View style={{ flex: 1, padding: space(4), backgroundColor: theme.panel.body }}>
          <View testID={emptyTestID} style={{ flex: 1, borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.main, justifyContent: 'center' }}>
            <EmptyState icon={emptyIcon} title={emptyTitle} description={emptyText} />
          </View>
        </View>
      )}
    </>
  );
}
