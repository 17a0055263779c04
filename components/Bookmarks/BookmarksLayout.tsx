import React, { type ReactNode } from 'react';

import { SidePanelIndex, SidePanelLayout } from '@/components/navigation/SidePanelLayout';
import { t } from '@/lib/i18n';

import { BookmarksList } from './BookmarksList';

/** The bookmarks tab: on large screens the list is the side panel beside the bookmarked message's room. */
export function BookmarksLayout({ children }: { children?: ReactNode }) {
  return <SidePanelLayout panel={<BookmarksList />}>{children}</SidePanelLayout>;
}

/** /b: the list on small screens; beside the side panel's list, an empty card. */
export function BookmarksIndex() {
  return (
    <SidePanelIndex
      pageTitle={t('bookmarks.pageTitle', 'Bookmarks')}
      list={<BookmarksList />}
      emptyTestID="bookmarks-empty-card"
      emptyIcon="bookmark"
      emptyTitle={t('bookmarks.selectTitle', 'Select a bookmark')}
      emptyText={t('bookmarks.selectText', 'Open a bookmarked message to read it in its conversation.')}
    />
  );
}
