import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { EmptyState } from '@/components/kit';
import { PageTitle } from '@/components/frame/PageTitle';
import { LeftSidePanel, useLeftSidePanelContext } from '@/components/navigation/LeftSidePanel';
import { t } from '@/lib/i18n';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { BookmarksList } from './BookmarksList';

/** The bookmarks tab: on large screens the list is the side panel beside the bookmarked message's room. */
export function BookmarksLayout({ children }: { children?: ReactNode }) {
  const small = useScreenSm();
  const { showSidebar } = useLeftSidePanelContext();
  if (small) return <>{children}</>;
  return (
    <View style={{ flex: 1, flexDirection: 'row' }}>
      {showSidebar ? (
        <LeftSidePanel>
          <BookmarksList />
        </LeftSidePanel>
      ) : null}
      <View style={{ flex: 1 }}>{children}</View>
    </View>
  );
}

/** /b: the list on small screens; beside the side panel's list, an empty card. */
export function BookmarksIndex() {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <>
      <PageTitle name={t('bookmarks.pageTitle', 'Bookmarks')} />
      {small ? (
        <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
          <BookmarksList />
        </View>
      ) : (
        <View style={{ flex: 1, padding: space(4), backgroundColor: theme.panel.body }}>
          <View testID="bookmarks-empty-card" style={{ flex: 1, borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.main, justifyContent: 'center' }}>
            <EmptyState icon="bookmark" title={t('bookmarks.selectTitle', 'Select a bookmark')} description={t('bookmarks.selectText', 'Open a bookmarked message to read it in its conversation.')} />
          </View>
        </View>
      )}
    </>
  );
}
