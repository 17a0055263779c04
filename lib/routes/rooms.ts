import { ALL_REPLIES_ROUTE, BOOKMARKS_ROUTE, DRAFTS_ROUTE, DRAFT_ENTRY_SLUG, HOME_ROUTE, LIVE_ROUTE } from './constants';
import { safeReturnTo } from './returnTo';

// Room and home links. Every optional parameter is written, empty when unset, so that navigating to a link clears
// what the previous one set (a focused message, an open thread or panel).

export enum ERoomTab {
  Threads = 'r',
  DMs = 'd',
  Live = 'live',
  Home = 'h',
  Activities = 'n',
}

export enum EHomeTab {
  Home = 'home',
  Threads = 'threads',
  Channels = 'channels',
  Dms = 'dms',
}

export enum ERoomMain {
  Channel = 'channel',
  Replies = 'replies',
  Sessions = 'sessions',
}

export enum ERoomPanel {
  Sessions = 'sessions',
  Memory = 'memory',
  Files = 'files',
  Connectors = 'connectors',
  CodePreview = 'code-preview',
  Tasks = 'tasks',
  Webhook = 'webhook',
  Settings = 'settings',
}

export const HOME_TABS: readonly EHomeTab[] = [EHomeTab.Home, EHomeTab.Threads, EHomeTab.Channels, EHomeTab.Dms];
export const SENT_LIST_ROUTE = '/n/sent';

export interface RoomRouteOptions {
  messageId?: string | null;
  threadRootId?: string | null;
  main?: ERoomMain | null;
  panel?: ERoomPanel | null;
  attachments?: readonly string[] | null;
  attachmentIndex?: number | null;
  tab?: EHomeTab | string | null;
  returnTo?: string | null;
  returnFrom?: string | null;
  instant?: boolean;
}

export interface HomeRouteOptions extends RoomRouteOptions {
  roomId?: string | null;
  creationType?: string | null;
}

function roomTabBase(tab: ERoomTab): string {
  return tab === ERoomTab.Activities ? '/n/r' : `/${tab}`;
}

type QueryValue = string | number | null | undefined | readonly string[];

function queryString(entries: readonly (readonly [string, QueryValue])[]): string {
  const parts: string[] = [];
  for (const [key, value] of entries) {
    const values = Array.isArray(value) ? (value.length ? value : ['']) : [value ?? ''];
    for (const one of values) parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(one))}`);
  }
  return parts.length ? `?${parts.join('&')}` : '';
}

function clearedEntries(options: RoomRouteOptions): [string, QueryValue][] {
  return [
    ['messageId', options.messageId],
    ['threadRootId', options.threadRootId],
    ['main', options.main],
    ['panel', options.panel],
    ['attachments', options.attachments ?? []],
    ['attachmentIndex', options.attachmentIndex],
  ];
}

export function getRoomRoute(roomId: string, tab: ERoomTab = ERoomTab.Home, options: RoomRouteOptions = {}): string {
  return (
    `${roomTabBase(tab)}/${encodeURIComponent(roomId)}` +
    queryString([
      ...clearedEntries(options),
      ['tab', options.tab],
      ['creationType', ''],
      ['returnTo', options.returnTo],
      ['returnFrom', options.returnFrom],
      ['instant', options.instant ? 'true' : ''],
    ])
  );
}

export function getHomeRoute(tab: EHomeTab | string = EHomeTab.Home, options: HomeRouteOptions = {}): string {
  const { roomId, creationType, ...rest } = options;
  if (roomId) return getRoomRoute(roomId, ERoomTab.Home, { ...rest, tab });
  return (
    HOME_ROUTE +
    queryString([
      ...clearedEntries({}),
      ['tab', tab],
      ['creationType', creationType],
      ['returnTo', rest.returnTo],
      ['returnFrom', rest.returnFrom],
    ])
  );
}

export function getBookmarkRoute(bookmarkId: string, roomId: string, messageId: string, threadRootId?: string | null): string {
  const reply = !!threadRootId && threadRootId !== messageId;
  const entries: [string, QueryValue][] = [['messageId', messageId]];
  if (reply) entries.push(['threadRootId', threadRootId]);
  entries.push(['main', reply ? ERoomMain.Replies : ERoomMain.Channel]);
  return `${BOOKMARKS_ROUTE}/${encodeURIComponent(bookmarkId)}/r/${encodeURIComponent(roomId)}${queryString(entries)}`;
}

export function getAllRepliesThreadRoute(roomId: string, rootId: string): string {
  return `${ALL_REPLIES_ROUTE}/r/${encodeURIComponent(roomId)}${queryString([
    ['main', ERoomMain.Replies],
    ['threadRootId', rootId],
  ])}`;
}

export type DraftsSentList = 'drafts' | 'draft' | 'sent';

export function getDraftsSentRoute(list: DraftsSentList = 'drafts'): string {
  const path = list === 'sent' ? SENT_LIST_ROUTE : list === 'draft' ? DRAFT_ENTRY_SLUG : DRAFTS_ROUTE;
  return (
    path +
    queryString([
      ['tab', EHomeTab.Home],
      ['filter', ''],
      ['creationType', ''],
      ['returnTo', ''],
      ['returnFrom', ''],
    ])
  );
}

// Where a room tab goes when its room is gone: the home list keeps the scope the user was on.
export function getRoomTabFallbackRoute(tab: ERoomTab, homeTab?: EHomeTab | string | null): string {
  switch (tab) {
    case ERoomTab.Home:
      return getHomeRoute(homeTab || EHomeTab.Home);
    case ERoomTab.Live:
      return LIVE_ROUTE;
    case ERoomTab.Activities:
      return '/n';
    default:
      return `/${tab}`;
  }
}

export function isHomeTab(value: unknown): value is EHomeTab {
  return typeof value === 'string' && (HOME_TABS as readonly string[]).includes(value);
}

const ROOM_MAINS: readonly string[] = Object.values(ERoomMain);
const ROOM_PANELS: readonly string[] = Object.values(ERoomPanel);

export interface RoomRouteParams {
  messageId: string | null;
  threadRootId: string | null;
  main: ERoomMain | null;
  panel: ERoomPanel | null;
  attachments: string[];
  attachmentIndex: number | null;
  tab: EHomeTab | null;
  returnTo: string | null;
  returnFrom: string | null;
  instant: boolean;
}

type RawParam = string | string[] | undefined | null;

function first(value: RawParam): string | null {
  const one = Array.isArray(value) ? value[0] : value;
  return one ? String(one) : null;
}

// Return targets come from the URL, so only a path of this app is kept.
function returnPath(value: RawParam): string | null {
  const text = first(value);
  if (!text) return null;
  const safe = safeReturnTo(text, '');
  return safe || null;
}

// The room route's query as the screens use it; an empty value means unset.
export function parseRoomRouteParams(params: Readonly<Record<string, RawParam>>): RoomRouteParams {
  const main = first(params.main);
  const panel = first(params.panel);
  const tab = first(params.tab);
  const index = first(params.attachmentIndex);
  const attachments = (Array.isArray(params.attachments) ? params.attachments : params.attachments ? [params.attachments] : []).filter(Boolean);
  return {
    messageId: first(params.messageId),
    threadRootId: first(params.threadRootId),
    main: main && ROOM_MAINS.includes(main) ? (main as ERoomMain) : null,
    panel: panel && ROOM_PANELS.includes(panel) ? (panel as ERoomPanel) : null,
    attachments,
    attachmentIndex: index !== null && /^\d+$/.test(index) ? Number(index) : null,
    tab: isHomeTab(tab) ? tab : null,
    returnTo: returnPath(params.returnTo),
    returnFrom: returnPath(params.returnFrom),
    instant: first(params.instant) === 'true',
  };
}

// Kept for callers that navigate with route objects.
export function homeRoomRoute(channelId: string, tab = 'home') {
  return { pathname: `${HOME_ROUTE}/[roomId]` as const, params: { roomId: channelId, tab } };
}

export function homeTabRoute(tab: string) {
  return { pathname: HOME_ROUTE, params: { tab } };
}
