import { LANDING_THREAD_NAME, type RoomMeta } from '@/lib/rooms';
import { ERoomMain, type RoomRouteParams } from '@/lib/routes';

export const NEW_DM_PLACEHOLDER_NAME = 'Untitled New Message';

// The placeholder room of a new direct message, kept by the service until recipients are chosen.
export function isNewDmPlaceholder(meta: Pick<RoomMeta, 'type' | 'name'> | null | undefined): boolean {
  return !!meta && (meta.type === 'LANDING_DM' || meta.name === NEW_DM_PLACEHOLDER_NAME);
}

export function isLandingThreadRoom(meta: Pick<RoomMeta, 'type' | 'name'> | null | undefined): boolean {
  return !!meta && (meta.type === 'LANDING_THREAD' || meta.name === LANDING_THREAD_NAME);
}

// The thread the route opens beside the room: only with a root and a replies or sessions main view.
export function threadOfRoute(params: Pick<RoomRouteParams, 'main' | 'threadRootId'>): string | null {
  return (params.main === ERoomMain.Replies || params.main === ERoomMain.Sessions) && params.threadRootId ? params.threadRootId : null;
}
