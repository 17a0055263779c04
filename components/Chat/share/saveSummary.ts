import type { BatchAddReply, BatchAddResult } from '@/lib/rooms';

import type { PickedPerson } from './types';

// What one "Save" did: the role changes and the one batch of additions, each settled on its own, turned into what
// the dialog keeps pending and what it tells the user.

export interface RoleOutcome {
  userId: string;
  ok: boolean;
}

export interface FailedAddress {
  key: string;
  email: string;
  error: string | null;
}

export interface SaveSummary {
  updatedRoles: number;
  failedRoles: number;
  added: number;
  alreadyMembers: number;
  failed: FailedAddress[];
  // The batch request itself failed: nothing was added, every row stays.
  batchError: unknown;
  // Pending rows that are done with (added, or already had access).
  settledKeys: Set<string>;
}

const isAlready = (result: BatchAddResult) => {
  const code = (result as { code?: unknown; status?: unknown }).code ?? (result as { status?: unknown }).status;
  return code === 'already_member';
};

function resultFor(person: PickedPerson, results: BatchAddResult[]): BatchAddResult | undefined {
  return results.find(
    (r) => (person.userId && r.userId && r.userId.toLowerCase() === person.userId.toLowerCase()) || (person.email && r.email && r.email.toLowerCase() === person.email),
  );
}

/** Pairs each pending row with its result; a row the reply does not name counts as failed. */
export function summarizeSave(
  additions: readonly PickedPerson[],
  roles: readonly RoleOutcome[],
  batch: { reply: BatchAddReply } | { error: unknown } | null,
): SaveSummary {
  const summary: SaveSummary = {
    updatedRoles: roles.filter((r) => r.ok).length,
    failedRoles: roles.filter((r) => !r.ok).length,
    added: 0,
    alreadyMembers: 0,
    failed: [],
    batchError: null,
    settledKeys: new Set(),
  };
  if (!batch) return summary;
  if ('error' in batch) {
    summary.batchError = batch.error;
    return summary;
  }
  const results = batch.reply.results ?? [];
  for (const person of additions) {
    const result = resultFor(person, results);
    if (result?.success) {
      summary.added += 1;
      summary.settledKeys.add(person.key);
    } else if (result && isAlready(result)) {
      summary.alreadyMembers += 1;
      summary.settledKeys.add(person.key);
    } else {
      summary.failed.push({ key: person.key, email: person.email ?? person.name, error: result?.error ?? null });
    }
  }
  return summary;
}

export type Translate = (key: string, fallback: string, options?: Record<string, unknown>) => string;

export interface SaveToast {
  type: 'success' | 'error' | 'information';
  title: string;
  message?: string;
  details?: boolean;
}

/** The toasts of a save, in the order they are shown. */
export function saveToasts(summary: SaveSummary, pendingAdds: number, t: Translate): SaveToast[] {
  const toasts: SaveToast[] = [];
  const rolesDone = summary.updatedRoles ? t('rooms:share.save.updatedRoles', 'Updated {{count}} roles', { count: summary.updatedRoles }) : null;
  const rolesFailed = summary.failedRoles ? t('rooms:share.save.failedRoles', 'Failed to update {{count}} roles', { count: summary.failedRoles }) : null;
  if (summary.batchError) {
    const reason = summary.batchError instanceof Error && summary.batchError.message ? summary.batchError.message : null;
    toasts.push({
      type: 'error',
      title: t('rooms:share.save.failedToAdd', 'Failed to add {{count}} members', { count: pendingAdds }),
      message: [reason, rolesDone, rolesFailed].filter(Boolean).join(' · ') || undefined,
    });
    return toasts;
  }
  if (rolesDone) toasts.push({ type: 'success', title: rolesDone });
  if (rolesFailed) toasts.push({ type: 'error', title: rolesFailed });
  const addedText = summary.added ? t('rooms:share.save.added', 'Added {{count}} members', { count: summary.added }) : null;
  if (summary.failed.length) {
    const count = summary.failed.length;
    toasts.push({
      type: 'error',
      title: addedText
        ? t('rooms:share.save.partlyAdded', '{{added}}, failed to add {{count}} members', { added: addedText, count })
        : t('rooms:share.save.failedToAdd', 'Failed to add {{count}} members', { count }),
      details: true,
    });
  } else if (addedText) toasts.push({ type: 'success', title: addedText });
  else if (summary.alreadyMembers && pendingAdds === summary.alreadyMembers) {
    toasts.push({ type: 'information', title: t('rooms:share.save.everyoneAlready', 'Everyone was already in this channel') });
  }
  return toasts;
}
