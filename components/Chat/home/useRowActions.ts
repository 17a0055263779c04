import { useMemo } from 'react';

import { showErrorToast, showSuccessToast } from '@/components/kit';
import type { MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { ESectionSystemKey, useSetPreference, type ChannelListRoom } from '@/lib/rooms';
import { HOME_ROUTE } from '@/lib/routes';

// The hover menu of a home list row: pin or archive (or their undoing) and "Copy link". The full room actions of
// the room header take this place once they can be shared with the list.

async function copyRoomLink(roomId: string): Promise<void> {
  const origin = typeof window !== 'undefined' ? window.location.origin : '';
  try {
    if (!navigator?.clipboard?.writeText) throw new Error('no clipboard');
    await navigator.clipboard.writeText(`${origin}${HOME_ROUTE}/${encodeURIComponent(roomId)}?tab=home`);
    showSuccessToast(t('home.actions.linkCopied', 'Link copied to clipboard'));
  } catch {
    showErrorToast(t('home.actions.linkCopyFailed', 'Failed to copy link. Please try again.'));
  }
}

export function useRowActions(workspaceId: string | undefined) {
  const setPreference = useSetPreference(workspaceId);
  return useMemo(
    () =>
      (room: ChannelListRoom): MenuItem[] => {
        const section = room.systemKey;
        const move = (to: string) => () =>
          void setPreference.mutateAsync({ channelId: room.id, section: to }).catch((error: unknown) => {
            showErrorToast(error instanceof Error ? error.message : t('home.actions.failed', 'Something went wrong'));
          });
        const items: MenuItem[] = [];
        if (section === ESectionSystemKey.Starred) items.push({ kind: 'default', key: 'unpin', label: t('home.actions.unpin', 'Un-pin'), icon: 'star-filled', onSelect: move('none') });
        else if (section !== ESectionSystemKey.Archives) items.push({ kind: 'default', key: 'pin', label: t('home.actions.pin', 'Pin'), icon: 'star', onSelect: move(ESectionSystemKey.Starred) });
        if (section === ESectionSystemKey.Archives) items.push({ kind: 'default', key: 'unarchive', label: t('home.actions.unarchive', 'Unarchive'), icon: 'archive', onSelect: move('none') });
        else items.push({ kind: 'default', key: 'archive', label: t('home.actions.archive', 'Archive'), icon: 'archive', onSelect: move(ESectionSystemKey.Archives) });
        items.push({ kind: 'default', key: 'copy-link', label: t('home.actions.copyLink', 'Copy link'), icon: 'link', onSelect: () => void copyRoomLink(room.id) });
        return items;
      },
    [setPreference],
  );
}
