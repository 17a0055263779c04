import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';

import { getMessage, updateMessage, type ENotificationLevel, type Message } from '@/lib/messages';

import { updateReplyNotification } from './api';
import { RoomQueryKeys } from './keys';
import type { RepliesLayoutData } from './queries';

// Following or muting a thread's replies. The change shows at once on the stored root and, unless the caller
// lets the entry linger (a removal delay), on the thread's replies-layout entry; a failed write puts both back.

export interface ReplyNotificationChange {
  replyRootId: string;
  level: ENotificationLevel | string;
  /** The layout entry keeps its old level this long (it is about to leave the list); then the layout is read again. */
  removalDelayMs?: number;
}

interface Kept {
  startedAt: number;
  root?: Message['replyMembership'];
  hadRoot: boolean;
  layout?: RepliesLayoutData;
}

function setLayoutLevel(data: RepliesLayoutData | undefined, replyRootId: string, level: string): RepliesLayoutData | undefined {
  if (!data) return data;
  let changed = false;
  const pages = data.pages.map((page) => {
    if (!page.threads.some((thread) => thread.replyRootId === replyRootId)) return page;
    changed = true;
    return {
      ...page,
      threads: page.threads.map((thread) =>
        thread.replyRootId === replyRootId ? { ...thread, replyMembership: { ...(thread.replyMembership ?? {}), notificationLevel: level } } : thread,
      ),
    };
  });
  return changed ? { ...data, pages } : data;
}

/** Writes the level locally and answers what it replaced. */
export function applyReplyNotificationLocally(queryClient: QueryClient, roomId: string, change: ReplyNotificationChange, now = Date.now()): Kept {
  const stored = getMessage(roomId, change.replyRootId);
  const kept: Kept = { startedAt: now, hadRoot: !!stored, root: stored?.replyMembership };
  if (stored) updateMessage(roomId, change.replyRootId, { replyMembership: { ...(stored.replyMembership ?? {}), notificationLevel: change.level } });
  if (change.removalDelayMs === undefined) {
    kept.layout = queryClient.getQueryData<RepliesLayoutData>(RoomQueryKeys.repliesLayout);
    const next = setLayoutLevel(kept.layout, change.replyRootId, change.level);
    if (next !== kept.layout) queryClient.setQueryData(RoomQueryKeys.repliesLayout, next);
  }
  return kept;
}

export function restoreReplyNotification(queryClient: QueryClient, roomId: string, change: ReplyNotificationChange, kept: Kept | undefined): void {
  if (!kept) return;
  if (kept.hadRoot && getMessage(roomId, change.replyRootId)) updateMessage(roomId, change.replyRootId, { replyMembership: kept.root ?? null });
  if (kept.layout !== undefined) queryClient.setQueryData(RoomQueryKeys.repliesLayout, kept.layout);
}

export function useUpdateReplyNotification(roomId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (change: ReplyNotificationChange) => updateReplyNotification(roomId, change.replyRootId, change.level),
    onMutate: async (change) => {
      if (change.removalDelayMs === undefined) await queryClient.cancelQueries({ queryKey: RoomQueryKeys.repliesLayout });
      return applyReplyNotificationLocally(queryClient, roomId, change);
    },
    onError: (_error, change, kept) => restoreReplyNotification(queryClient, roomId, change, kept),
    onSettled: (_data, _error, change, kept) => {
      const refresh = () => void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.repliesLayout });
      const remaining = change.removalDelayMs === undefined ? 0 : change.removalDelayMs - (Date.now() - (kept?.startedAt ?? Date.now()));
      if (remaining > 0) setTimeout(refresh, remaining);
      else refresh();
    },
  });
}
