import type { DraftCatalogEntry } from '@/lib/drafts';
import { COMPOSE_TAB_ROUTE, ERoomMain, ERoomPanel, ERoomTab, getHomeRoute, getRoomRoute } from '@/lib/routes';

// Where a draft opens: its room on the activities tab, returning to the list it came from (a thread draft with its
// thread open); the landing thread's draft goes back to the compose view with its creation type.

export interface OpenDraftContext {
  /** The list's own path ("/n/drafts" or "/n/draft"), the room's back target. */
  returnTo: string;
  small: boolean;
  isLandingThread: boolean;
}

export function draftRoute(entry: Pick<DraftCatalogEntry, 'roomId' | 'threadRootId' | 'local'>, context: OpenDraftContext): string {
  if (context.isLandingThread && !entry.threadRootId) {
    if (context.small) return COMPOSE_TAB_ROUTE;
    return getHomeRoute('home', { creationType: entry.local?.creationType ?? null });
  }
  return getRoomRoute(entry.roomId, ERoomTab.Activities, {
    threadRootId: entry.threadRootId,
    main: entry.threadRootId ? ERoomMain.Replies : null,
    returnTo: context.returnTo,
  });
}

/** The route of a local attachment: the room's files panel on the draft's attachments at that index. */
export function draftAttachmentRoute(entry: Pick<DraftCatalogEntry, 'roomId' | 'threadRootId' | 'local'>, index: number, returnTo: string): string {
  const paths = Object.keys(entry.local?.attachments ?? {});
  return getRoomRoute(entry.roomId, ERoomTab.Activities, {
    threadRootId: entry.threadRootId,
    main: entry.threadRootId ? ERoomMain.Replies : null,
    panel: ERoomPanel.Files,
    attachments: paths,
    attachmentIndex: index,
    returnTo,
  });
}
