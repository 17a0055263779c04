import type { IconName } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { ELastMessageSenderType, ERoomType, ESectionSystemKey, type ChannelListRoom } from '@/lib/rooms';

// What the home list shows by scope and filter, and how a row is labelled: tables, so that the list itself only
// draws them.

export type HomeScope = 'home' | 'threads' | 'channels' | 'dms';
export const HOME_TAB_ORDER: readonly HomeScope[] = ['home', 'threads', 'channels', 'dms'];

export function homeScopeOf(tab: unknown): HomeScope {
  return (HOME_TAB_ORDER as readonly unknown[]).includes(tab) ? (tab as HomeScope) : 'home';
}

export const homeScopeLabel = (scope: HomeScope): string =>
  ({
    home: t('home.scope.all', 'All'),
    threads: t('home.scope.threads', 'Threads'),
    channels: t('home.scope.channels', 'Channels'),
    dms: t('home.scope.dms', 'DMs'),
  })[scope];

export const homeScopeIcon = (scope: HomeScope): IconName =>
  (({ home: 'home-filled', threads: 'threads', channels: 'hash', dms: 'message-dots-circle' }) as const)[scope];

/** The room list request's scope for a home scope. */
export const listScopeOf = (scope: HomeScope) => (scope === 'home' ? 'all' : scope);

export type HomeFilterKey = 'all' | 'unread' | 'archived' | 'private_channels' | 'external' | 'public_channels';

export interface HomeFilterConfig {
  key: HomeFilterKey;
  label: () => string;
  /** The room list request's filter. */
  server: string;
  teamOnly?: boolean;
}

const ALL: HomeFilterConfig = { key: 'all', label: () => t('home.filter.all', 'All'), server: 'all' };
const UNREAD: HomeFilterConfig = { key: 'unread', label: () => t('home.filter.unread', 'Unread'), server: 'unread' };
const ARCHIVED: HomeFilterConfig = { key: 'archived', label: () => t('home.filter.archived', 'Archived'), server: 'archived' };

export const homeFilterConfigs: Record<HomeScope, readonly HomeFilterConfig[]> = {
  home: [ALL, UNREAD, ARCHIVED],
  threads: [ALL, UNREAD, ARCHIVED],
  channels: [
    ALL,
    UNREAD,
    { key: 'private_channels', label: () => t('home.filter.private', 'Private'), server: 'private' },
    { key: 'external', label: () => t('home.filter.external', 'External'), server: 'external' },
    { key: 'public_channels', label: () => t('home.filter.public', 'Public'), server: 'public', teamOnly: true },
    ARCHIVED,
  ],
  dms: [ALL, UNREAD, { key: 'external', label: () => t('home.filter.external', 'External'), server: 'external', teamOnly: true }, ARCHIVED],
};

/** The filters a scope offers in this kind of workspace. */
export function offeredFilters(scope: HomeScope, isTeam: boolean): readonly HomeFilterConfig[] {
  return homeFilterConfigs[scope].filter((filter) => isTeam || !filter.teamOnly);
}

/** A remembered filter that this scope does not offer here counts as "all". */
export function resolveHomeFilter(scope: HomeScope, stored: unknown, isTeam: boolean): HomeFilterConfig {
  return offeredFilters(scope, isTeam).find((filter) => filter.key === stored) ?? ALL;
}

export const isTeamWorkspace = (workspace: { type?: string } | null | undefined) => !!workspace && (workspace.type ?? '').toUpperCase() !== 'PERSONAL';

// ---- rows

export interface TypeConfig {
  icon: IconName;
  label: () => string;
}

const THREAD: TypeConfig = { icon: 'threads', label: () => t('home.type.thread', 'Thread') };

export function getThreadTypeConfig(systemKey: string | null | undefined): TypeConfig {
  switch (systemKey) {
    case ESectionSystemKey.PrivateThreads:
      return THREAD;
    case ESectionSystemKey.SharedThreads:
      return { icon: 'lock', label: () => t('home.type.private', 'Private') };
    case ESectionSystemKey.ExternalThreads:
      return { icon: 'export', label: () => t('home.type.external', 'External') };
    case ESectionSystemKey.Channels:
      return { icon: 'hash', label: () => t('home.type.channel', 'Channel') };
    case ESectionSystemKey.Dms:
      return { icon: 'message-dots-circle', label: () => t('home.type.message', 'Message') };
    case ESectionSystemKey.ExternalDms:
      return { icon: 'export', label: () => t('home.type.externalMessage', 'External Message') };
    case ESectionSystemKey.Archives:
      return { icon: 'archive', label: () => t('home.type.archived', 'Archived') };
    default:
      return THREAD;
  }
}

export function getRoomTypeConfig(type: ERoomType): TypeConfig {
  switch (type) {
    case ERoomType.Channel:
      return { icon: 'hash', label: () => t('home.type.channel', 'Channel') };
    case ERoomType.DirectMessage:
      return { icon: 'message-dots-circle', label: () => t('home.type.message', 'Message') };
    case ERoomType.Live:
      return { icon: 'video-recorder', label: () => t('home.type.live', 'Live') };
    default:
      return THREAD;
  }
}

/** A row's icon: by the section it sits in (the original one for starred rooms), else by its type. */
export function rowTypeConfig(room: Pick<ChannelListRoom, 'systemKey' | 'originalSystemKey' | 'isDm' | 'isThread' | 'isLive'>): TypeConfig {
  const section = room.systemKey === ESectionSystemKey.Starred ? room.originalSystemKey : room.systemKey;
  if (section) return getThreadTypeConfig(section);
  if (room.isLive) return getRoomTypeConfig(ERoomType.Live);
  if (room.isDm) return getRoomTypeConfig(ERoomType.DirectMessage);
  return getRoomTypeConfig(room.isThread ? ERoomType.Thread : ERoomType.Channel);
}

export interface PreviewPrefix {
  kind: 'agent' | 'you' | 'person';
  text: string;
}

/** Who wrote a room's last message, as the room list gives it ("bot:<id>" or "user:<id>"). */
export function previewPrefix(senderId: unknown, currentUserId: string | null | undefined, nameOf: (userId: string) => string | undefined): PreviewPrefix | null {
  if (typeof senderId !== 'string' || !senderId.includes(':')) return null;
  const at = senderId.indexOf(':');
  const kind = senderId.slice(0, at);
  const id = senderId.slice(at + 1);
  if (kind === ELastMessageSenderType.Bot) return { kind: 'agent', text: t('home.preview.agent', 'Corvessa: ') };
  if (kind !== ELastMessageSenderType.User) return null;
  if (id && id === currentUserId) return { kind: 'you', text: t('home.preview.you', 'You: ') };
  return { kind: 'person', text: `${nameOf(id) || t('home.preview.someone', 'Someone')}: ` };
}

export const PINNED_VISIBLE = 5;
export const PINNED_VISIBLE_COMPACT = 10;

/** How many pinned rooms show before "Show more". */
export function pinnedVisibleCount(total: number, compact: boolean, expanded: boolean): number {
  if (expanded) return total;
  return Math.min(total, compact ? PINNED_VISIBLE_COMPACT : PINNED_VISIBLE);
}

export const NEW_DM_PLACEHOLDER_NAME = 'Untitled New Message';

export function isListPlaceholder(room: Pick<ChannelListRoom, 'name' | 'type'>): boolean {
  return room.name === NEW_DM_PLACEHOLDER_NAME || room.type === 'LANDING_DM' || room.type === 'LANDING_THREAD';
}

const updatedAt = (room: Pick<ChannelListRoom, 'updatedOn'>) => {
  const ms = room.updatedOn ? Date.parse(room.updatedOn) : NaN;
  return Number.isNaN(ms) ? 0 : ms;
};
const newestFirst = (a: ChannelListRoom, b: ChannelListRoom) => updatedAt(b) - updatedAt(a);

/** The pinned rooms (starred, each once, no placeholders) and the recents (the rest), newest update first. */
/**
 * A list is new while it has never held a room: loaded, unfiltered, with no rooms, no pinned ones and no further page.
 * The create menu then offers a first direct message ("New DM") rather than another ("Send DM").
 */
export function isNewHomeList(list: { isLoading: boolean; isError: boolean; hasNextPage: boolean; roomCount: number; pinnedCount: number; filterKey: string }): boolean {
  return !list.isLoading && !list.isError && list.filterKey === 'all' && list.roomCount === 0 && list.pinnedCount === 0 && !list.hasNextPage;
}

export function splitHomeSections(rooms: readonly ChannelListRoom[], starred: readonly ChannelListRoom[]) {
  const seen = new Set<string>();
  const pinned: ChannelListRoom[] = [];
  const source = starred.length > 0 ? starred : rooms.filter((room) => room.isStarred);
  for (const room of source) {
    if (seen.has(room.id) || isListPlaceholder(room)) continue;
    seen.add(room.id);
    pinned.push(room);
  }
  const recents = rooms.filter((room) => !room.isStarred && !seen.has(room.id) && !isListPlaceholder(room));
  return { pinned: pinned.sort(newestFirst), recents: [...recents].sort(newestFirst) };
}


export interface PagingState {
  recentsOpen: boolean;
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  isRefetching: boolean;
  /** The last page added no room that shows (only placeholders or starred rooms). */
  lastPageShowedNothing: boolean;
}

/**
 * What reaching the end of the list does: nothing while the recents are closed, without a next page, while one
 * loads or when "Show more" has taken over; a request during a refetch is held for afterwards.
 */
export function endReachedAction(state: PagingState): 'none' | 'hold' | 'fetch' {
  if (!state.recentsOpen || !state.hasNextPage || state.isFetchingNextPage || state.lastPageShowedNothing) return 'none';
  return state.isRefetching ? 'hold' : 'fetch';
}

/** A held request is made once the refetch is over, if the list (scope and filter) is still the one it was made for. */
export function releaseHeldRequest(heldFor: string | null, listKey: string, state: Pick<PagingState, 'hasNextPage' | 'isFetchingNextPage' | 'isRefetching'>): boolean {
  return heldFor !== null && !state.isRefetching && heldFor === listKey && state.hasNextPage && !state.isFetchingNextPage;
}
