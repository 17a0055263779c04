import { ARTIFACT_TYPES, SEARCH_CHAT_TYPES, type SearchArtifactType, type SearchChatScope, type SearchChatType } from './types';

// The /q page's URL: what the results view shows is written in the address so that back, reload and links keep it.

export const SEARCH_ROUTE = '/q';

export type SearchPageContext = 'all' | 'messages' | 'chats' | 'people' | 'artifacts';
const PAGE_CONTEXTS: readonly SearchPageContext[] = ['all', 'messages', 'chats', 'people', 'artifacts'];

export interface SearchUrlFilter {
  channelId?: string;
  channelIds?: string[];
  channelType?: string;
  from?: string[];
  includeChannel?: boolean;
  includePeople?: boolean;
}

export interface SearchRouteState {
  q?: string | null;
  filter?: SearchUrlFilter | null;
  context?: SearchPageContext | null;
  chatType?: SearchChatType | null;
  chatScope?: SearchChatScope | null;
  peopleSource?: 'MEMBERS' | 'CONTACTS' | null;
  artifactsType?: SearchArtifactType | null;
}

export interface ParsedSearchRoute {
  q: string;
  filter: SearchUrlFilter;
  context: SearchPageContext;
  chatType: SearchChatType | null;
  chatScope: SearchChatScope | null;
  peopleSource: 'MEMBERS' | 'CONTACTS' | null;
  artifactsType: SearchArtifactType | null;
}

const isStringList = (value: unknown): value is string[] => Array.isArray(value) && value.every((item) => typeof item === 'string');

export function encodeSearchFilter(filter: SearchUrlFilter | null | undefined): string {
  if (!filter) return '';
  const out: SearchUrlFilter = {};
  if (filter.channelId) out.channelId = filter.channelId;
  if (filter.channelIds?.length) out.channelIds = [...filter.channelIds];
  if (filter.channelType) out.channelType = filter.channelType;
  if (filter.from?.length) out.from = [...filter.from];
  if (filter.includeChannel !== undefined) out.includeChannel = filter.includeChannel;
  if (filter.includePeople !== undefined) out.includePeople = filter.includePeople;
  return Object.keys(out).length ? JSON.stringify(out) : '';
}

/** Only values of the right type are taken from the address. */
export function parseSearchFilter(text: string | null | undefined): SearchUrlFilter {
  if (!text) return {};
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return {};
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const value = raw as Record<string, unknown>;
  const filter: SearchUrlFilter = {};
  if (typeof value.channelId === 'string' && value.channelId) filter.channelId = value.channelId;
  if (isStringList(value.channelIds) && value.channelIds.length) filter.channelIds = value.channelIds;
  if (typeof value.channelType === 'string' && value.channelType) filter.channelType = value.channelType;
  if (isStringList(value.from) && value.from.length) filter.from = value.from;
  if (typeof value.includeChannel === 'boolean') filter.includeChannel = value.includeChannel;
  if (typeof value.includePeople === 'boolean') filter.includePeople = value.includePeople;
  return filter;
}

type Raw = string | string[] | null | undefined;
const first = (value: Raw): string => (Array.isArray(value) ? (value[0] ?? '') : (value ?? ''));

function oneOf<T extends string>(value: Raw, allowed: readonly T[]): T | null {
  const text = first(value);
  return (allowed as readonly string[]).includes(text) ? (text as T) : null;
}

export function parseSearchRouteParams(params: Readonly<Record<string, Raw>>): ParsedSearchRoute {
  return {
    q: first(params.q),
    filter: parseSearchFilter(first(params.filter)),
    context: oneOf(params.context, PAGE_CONTEXTS) ?? 'all',
    chatType: oneOf(params.chatType, SEARCH_CHAT_TYPES),
    chatScope: oneOf(params.chatScope, ['DISCOVER', 'MEMBER'] as const),
    peopleSource: oneOf(params.peopleSource, ['MEMBERS', 'CONTACTS'] as const),
    artifactsType: oneOf(params.artifactsType, ARTIFACT_TYPES),
  };
}

/** The search page's own keys, then the room keys a result link sets, cleared. */
export function searchRouteEntries(state: SearchRouteState): [string, string][] {
  return [
    ['q', (state.q ?? '').trim()],
    ['filter', encodeSearchFilter(state.filter)],
    ['context', !state.context || state.context === 'all' ? '' : state.context],
    ['chatType', state.chatType ?? ''],
    ['chatScope', state.chatScope === 'DISCOVER' ? 'DISCOVER' : ''],
    ['peopleSource', state.peopleSource ?? ''],
    ['artifactsType', state.artifactsType ?? ''],
  ];
}

const CLEARED_KEYS = ['messageId', 'threadRootId', 'main', 'session_id', 'session_message_id', 'session_from', 'session_result_id'];

function query(entries: readonly [string, string][]): string {
  return `?${entries.map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(value)}`).join('&')}`;
}

export function getSearchRoute(state: SearchRouteState = {}): string {
  return SEARCH_ROUTE + query([...searchRouteEntries(state), ...CLEARED_KEYS.map((key): [string, string] => [key, ''])]);
}

export interface SearchRoomTarget {
  messageId: string;
  threadRootId?: string | null;
}

/** A message result opened in its room on the search tab, keeping the search around it. */
export function getSearchRoomRoute(roomId: string, state: SearchRouteState, target: SearchRoomTarget): string {
  const reply = !!target.threadRootId && target.threadRootId !== target.messageId;
  return (
    `${SEARCH_ROUTE}/r/${encodeURIComponent(roomId)}` +
    query([
      ...searchRouteEntries(state),
      ['messageId', target.messageId],
      ['threadRootId', reply ? (target.threadRootId ?? '') : ''],
      ['main', reply ? 'replies' : ''],
    ])
  );
}
