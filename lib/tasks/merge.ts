import { AGENT_LOOP_ROUTE, taskItemId, type TaskItem, type WorkSessionSummary } from './types';

// Pages overlap while the lists move under the user: the same task or session may come back on two pages.

/** One row per key, at the place of its first copy, with the data of its last copy. */
export function mergeTaskItems(pages: readonly (readonly TaskItem[])[]): TaskItem[] {
  const order: string[] = [];
  const byKey = new Map<string, TaskItem>();
  for (const items of pages) {
    for (const item of items) {
      const key = taskItemId(item);
      if (!key) continue;
      if (!byKey.has(key)) order.push(key);
      byKey.set(key, item);
    }
  }
  return order.map((key) => byKey.get(key) as TaskItem);
}

export function keepAgentTasks(items: readonly TaskItem[]): TaskItem[] {
  return items.filter((item) => item.routingRoute === AGENT_LOOP_ROUTE);
}

export interface MergedSessions {
  sessions: WorkSessionSummary[];
  /** The last page added no session that an earlier page had not. */
  isLastPageEmpty: boolean;
}

/** The sessions of all pages without repeats: the first copy of a session id wins. */
export function mergeWorkSessions(pages: readonly (readonly WorkSessionSummary[])[]): MergedSessions {
  const seen = new Set<string>();
  const sessions: WorkSessionSummary[] = [];
  let lastAdded = 0;
  pages.forEach((page, index) => {
    let added = 0;
    for (const session of page) {
      if (!session?.sessionId || seen.has(session.sessionId)) continue;
      seen.add(session.sessionId);
      sessions.push(session);
      added += 1;
    }
    if (index === pages.length - 1) lastAdded = added;
  });
  return { sessions, isLastPageEmpty: pages.length > 0 && lastAdded === 0 };
}
