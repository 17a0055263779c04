import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useCallback, useState } from 'react';
import { ActivityIndicator, FlatList, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, showErrorToast } from '@/components/kit';
import { requestComposerFocus } from '@/lib/composer';
import { deleteDraftEntry, useDraftCatalog, type DraftCatalogEntry } from '@/lib/drafts';
import { t } from '@/lib/i18n';
import { isLandingThread, roomMetaQuery, type RoomMeta } from '@/lib/rooms';
import { space, useScreenSm, useTheme } from '@/lib/theme';

import { DraftCard, type DeleteState } from './DraftCard';
import { draftAttachmentRoute, draftRoute } from './openDraft';

// The drafts list: every scope with unsent content, here or at the service, newest first.

export interface DraftsListProps {
  /** The list's own path, where an opened draft returns to. */
  path: string;
}

export function DraftsList({ path }: DraftsListProps) {
  const theme = useTheme();
  const router = useRouter();
  const small = useScreenSm();
  const queryClient = useQueryClient();
  const catalog = useDraftCatalog();
  const [deleting, setDeleting] = useState<Record<string, DeleteState>>({});

  const remove = useCallback(
    async (entry: DraftCatalogEntry) => {
      setDeleting((s) => ({ ...s, [entry.scope]: 'deleting' }));
      const result = await deleteDraftEntry(entry);
      if (result === 'failed') {
        setDeleting((s) => ({ ...s, [entry.scope]: 'failed' }));
        showErrorToast(t('drafts.deleteFailed', 'Failed to delete. Please try again.'));
        return;
      }
      setDeleting((s) => {
        const next = { ...s };
        delete next[entry.scope];
        return next;
      });
      // The service's list no longer holds it (or holds its newer content): read it again.
      catalog.refresh();
    },
    [catalog],
  );

  const open = (entry: DraftCatalogEntry) => {
    const meta = queryClient.getQueryData<RoomMeta>(roomMetaQuery(entry.roomId).queryKey);
    requestComposerFocus(entry.scope);
    router.push(draftRoute(entry, { returnTo: path, small, isLandingThread: isLandingThread(meta) }) as never);
  };

  if (catalog.isLoading && catalog.entries.length === 0) return <RowSkeleton preset="roomCompact" rows={5} label={t('drafts.loading', 'Loading drafts')} />;
  if (catalog.isError) {
    return (
      <EmptyState
        icon="alert-off"
        title={t('drafts.loadFailed', "Couldn't load drafts")}
        actions={<SButton testID="drafts-retry" size="small" variant="outline" label={t('drafts.retry', 'Retry')} onPress={catalog.refresh} />}
      />
    );
  }
  if (catalog.entries.length === 0 && !catalog.hasMore) {
    return (
      <View testID="drafts-empty" style={{ flex: 1 }}>
        <EmptyState icon="edit-2" title={t('drafts.empty', 'No drafts yet')} />
      </View>
    );
  }

  return (
    <View testID="drafts-list" style={{ flex: 1 }}>
      {catalog.isPartial ? (
        <View testID="drafts-partial" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingHorizontal: space(4), paddingVertical: space(2), backgroundColor: theme.color.gray[5] }}>
          <Caption style={{ flex: 1 }}>{t('drafts.partial', "Some cloud drafts couldn't be loaded.")}</Caption>
          <SButton size="xsmall" variant="outline" label={t('drafts.retry', 'Retry')} onPress={catalog.refresh} />
        </View>
      ) : null}
      <FlatList
        data={catalog.entries}
        keyExtractor={(entry) => entry.scope}
        contentContainerStyle={{ padding: space(3), gap: space(2) }}
        onEndReachedThreshold={0.3}
        onEndReached={catalog.loadMore}
        ListFooterComponent={catalog.hasMore ? <ActivityIndicator style={{ padding: space(3) }} color={theme.secondary} /> : null}
        renderItem={({ item }) => (
          <DraftCard
            entry={item}
            deleteState={deleting[item.scope] ?? 'idle'}
            canDelete
            onOpen={() => open(item)}
            onOpenAttachment={(index) => router.push(draftAttachmentRoute(item, index, path) as never)}
            onDelete={() => void remove(item)}
          />
        )}
      />
    </View>
  );
}
