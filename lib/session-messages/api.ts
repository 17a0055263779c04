import { apiFetch, versionedPath, withQuery } from '@/lib/api';
import { t } from '@/lib/i18n';

import { toSessionHistoryPage } from './parse';
import type { SessionHistoryPage, SessionHistoryPageParam } from './types';

export const SESSION_HISTORY_LIMIT = 50;

/** One page of a session's history, oldest first by the time the agent took each message in. */
export async function fetchSessionHistoryPage(sessionId: string, param: SessionHistoryPageParam, signal?: AbortSignal): Promise<SessionHistoryPage> {
  const query: Record<string, string | number> = { limit: SESSION_HISTORY_LIMIT, order: 'received' };
  if (param.anchorMessageId) {
    query.direction = param.direction;
    query.anchor_message_id = param.anchorMessageId;
  }
  const path = withQuery(versionedPath(`/api/agent-sessions/${encodeURIComponent(sessionId)}/history`), query);
  const reply = await apiFetch<unknown>(path, { signal });
  return toSessionHistoryPage(reply, sessionId, param.direction === 'before' && !!param.anchorMessageId, (key, fallback) => t(key, fallback));
}
