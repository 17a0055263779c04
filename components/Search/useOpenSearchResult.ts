import { useRouter } from 'expo-router';
import { useCallback } from 'react';

import { dmRoomHref, pendingRecipient, setDmRecipients, useOpenOrCreateDM } from '@/components/Chat/dm';
import { showErrorToast } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import { EHomeTab, getHomeRoute, LIBRARY_ROUTE } from '@/lib/routes';
import { useUpsertLandingDM } from '@/lib/rooms';
import { getSearchRoomRoute, recordRecentSearch, type SearchResult, type SearchRouteState } from '@/lib/search';

function libraryPreviewRoute(shareId: string): string {
  const q = new URLSearchParams({ destination: 'artifacts', panel: 'files', attachmentId: shareId, type: 'file' });
  return `${LIBRARY_ROUTE}?${q.toString()}`;
}

/** What pressing a result does; the query is remembered as a recent search first. */
export function useOpenSearchResult(state: SearchRouteState, onOpened?: () => void) {
  const router = useRouter();
  const openDm = useOpenOrCreateDM();
  const { workspace } = useActiveWorkspace();
  const { upsert } = useUpsertLandingDM(workspace?.id, { enabled: false });

  return useCallback(
    async (result: SearchResult) => {
      recordRecentSearch(state.q ?? '');
      onOpened?.();
      switch (result.resultType) {
        case 'artifact':
          if (result.artifact?.shareId) router.push(libraryPreviewRoute(result.artifact.shareId) as never);
          return;
        case 'channel':
          if (result.channelId) router.push(getHomeRoute(EHomeTab.Home, { roomId: result.channelId }) as never);
          return;
        case 'message':
          if (result.channelId && result.messageId) {
            router.push(getSearchRoomRoute(result.channelId, state, { messageId: result.messageId, threadRootId: result.threadRootId }) as never);
          }
          return;
        case 'person': {
          try {
            if (result.userId) {
              const roomId = await openDm([result.userId], { recipients: [{ id: result.userId, name: result.name || result.email || result.userId }] });
              if (!roomId) throw new Error('No direct message was opened');
              return;
            }
            if (!result.email) return;
            const landing = await upsert();
            if (!landing.channelId) throw new Error('The landing direct message has no room');
            setDmRecipients(landing.channelId, [pendingRecipient(result.email)]);
            router.push(dmRoomHref(landing.channelId) as never);
          } catch {
            showErrorToast(t('search:open.dmFailedTitle', 'Error'), t('search:open.dmFailed', 'Failed to open DM. Please try again.'));
          }
          return;
        }
      }
    },
    [state, router, openDm, upsert, onOpened],
  );
}
