import { apiFetch, versionedPath, withQuery } from '@/lib/api';

import { canonicalIds } from './filters';
import type { SearchArtifact, SearchContext, SearchContextReply, SearchFilters, SearchResult } from './types';

export const SEARCH_PATH = versionedPath('/api/search');

export class SearchContextError extends Error {
  readonly context: SearchContext;
  readonly reason: string;

  constructor(context: SearchContext, reason: string) {
    super(`Search of ${context} failed: ${reason}`);
    this.name = 'SearchContextError';
    this.context = context;
    this.reason = reason;
  }
}

export function isSearchContextError(error: unknown): error is SearchContextError {
  return error instanceof SearchContextError;
}

export interface SearchContextRequest {
  context: SearchContext;
  query: string;
  filters?: SearchFilters;
  cursor?: string | null;
  limit: number;
  signal?: AbortSignal;
}

type Params = Record<string, string | number>;

function put(params: Params, key: string, value: string | number | null | undefined): void {
  if (value === null || value === undefined || value === '') return;
  params[key] = value;
}

function putIds(params: Params, key: string, ids: readonly string[] | undefined): void {
  const list = canonicalIds(ids);
  if (list.length) params[key] = list.join(',');
}

function putFlag(params: Params, key: string, flag: boolean | undefined): void {
  if (flag) params[key] = 'true';
}

/** The query keys of one context's request: only those of that context, only with a value. */
export function searchParams({ context, query, filters, cursor, limit }: Omit<SearchContextRequest, 'signal'>): Params {
  const params: Params = {};
  put(params, 'q', query);
  put(params, 'contexts', context);
  put(params, 'limit', limit);
  switch (context) {
    case 'messages': {
      put(params, 'cursor_messages', cursor);
      putIds(params, 'messages_in', filters?.messages?.in);
      putIds(params, 'messages_from', filters?.messages?.from);
      break;
    }
    case 'chats': {
      const chats = filters?.chats;
      put(params, 'cursor_chats', cursor);
      put(params, 'chat_type', chats?.type);
      put(params, 'chat_scope', chats?.scope);
      putFlag(params, 'chat_exclude_joined', chats?.excludeJoined);
      break;
    }
    case 'people': {
      const people = filters?.people;
      put(params, 'people_source', people?.source);
      put(params, 'people_scope', people?.scope);
      put(params, 'people_exclude_channel_id', people?.excludeChannelId);
      put(params, 'people_exclude_drive_id', people?.excludeDriveId);
      putIds(params, 'people_status', people?.statuses);
      putFlag(params, 'people_include_blocked', people?.includeBlocked);
      putFlag(params, 'people_has_account', people?.hasAccount);
      putFlag(params, 'people_show_scoped', people?.showScoped);
      break;
    }
    case 'artifacts': {
      put(params, 'cursor_artifacts', cursor);
      put(params, 'artifacts_type', filters?.artifacts?.type);
      break;
    }
  }
  return params;
}

/** An artifact entry as a result row: its name is the snippet and its creator the author. */
export function artifactToResult(artifact: SearchArtifact): SearchResult {
  return {
    resultType: 'artifact',
    channelId: artifact.channelId ?? null,
    messageId: artifact.messageId ?? null,
    threadRootId: artifact.threadRootId ?? null,
    createdAt: artifact.createdAt ?? null,
    authorId: artifact.createdBy ?? null,
    authorName: null,
    authorEmail: null,
    snippet: artifact.name,
    channelName: artifact.channelName ?? null,
    channelType: artifact.channelType ?? null,
    memberCount: null,
    hasExternalMember: null,
    artifact,
  };
}

function toResult(context: SearchContext, raw: unknown): SearchResult {
  const record = (raw ?? {}) as SearchResult & { artifact?: SearchArtifact };
  if (context === 'artifacts') return artifactToResult(record.artifact ?? (record as unknown as SearchArtifact));
  return record;
}

export async function searchContext(request: SearchContextRequest): Promise<SearchContextReply> {
  const { context, signal } = request;
  const reply = await apiFetch<Record<string, Partial<SearchContextReply> | undefined>>(withQuery(SEARCH_PATH, searchParams(request)), { signal });
  const entry = reply?.[context];
  if (!entry) throw new SearchContextError(context, 'missing');
  if (entry.status === 'error') throw new SearchContextError(context, entry.reason || 'search_failed');
  return {
    status: entry.status ?? 'ok',
    reason: entry.reason ?? null,
    results: (entry.results ?? []).map((raw) => toResult(context, raw)),
    nextCursor: entry.nextCursor ?? null,
    truncated: !!entry.truncated,
  };
}

/** The key of a result in a list. */
export function searchResultKey(result: SearchResult): string {
  if (result.resultType === 'artifact' && result.artifact) return `artifact-${result.artifact.shareId}`;
  return [result.resultType, result.userId || result.email || result.channelId || '', result.messageId || ''].join('-');
}

/** A match inside a thread's replies rather than its root. */
export function isReplyMatch(result: Pick<SearchResult, 'messageId' | 'threadRootId'>): boolean {
  return !!result.messageId && !!result.threadRootId && result.threadRootId !== result.messageId;
}
