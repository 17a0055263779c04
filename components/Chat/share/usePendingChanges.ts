import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';

import { showErrorToast, showInfoToast, showToast } from '@/components/kit';
import { t } from '@/lib/i18n';
import { batchAddRoomMembers, previewRoomMemberAdds, updateMemberRole, type BatchAddReply } from '@/lib/rooms';

import type { MemberRole } from './memberRules';
import { summarizeSave, saveToasts, type FailedAddress, type RoleOutcome } from './saveSummary';
import { refreshAfterMemberChange, type ShareMember } from './shareData';
import type { PickedPerson } from './types';

// What the share dialog holds until "Save": people to add (each with a role), role changes, and the addresses the
// last save could not add; and the save itself, which sends every role change and one batch at the same time.

export type AddRole = 'MEMBER' | 'GUEST';
export interface PendingAdd {
  person: PickedPerson;
  role: AddRole;
}

export interface PendingChangesInput {
  roomId: string;
  workspaceId: string | undefined;
  members: readonly ShareMember[];
  // "Done" with nothing to save.
  onDone(): void;
  onShowErrors(): void;
}

export function usePendingChanges({ roomId, workspaceId, members: list, onDone: onClose, onShowErrors }: PendingChangesInput) {
  const queryClient = useQueryClient();
  const [adds, setAdds] = useState<PendingAdd[]>([]);
  const [roles, setRoles] = useState<Record<string, MemberRole>>({});
  const [failed, setFailed] = useState<FailedAddress[]>([]);
  const [saving, setSaving] = useState(false);
  const roleChanges = useMemo(() => Object.entries(roles).filter(([id, role]) => list.find((m) => m.userId === id)?.role !== role), [list, roles]);
  const dirty = adds.length > 0 || roleChanges.length > 0;

  // Addresses are checked with the service: those who already have access or cannot be added leave again.
  const pick = useCallback(
    async (people: PickedPerson[]) => {
      const fresh = people.filter((p) => !adds.some((a) => a.person.key === p.key));
      if (!fresh.length) return;
      setAdds((current) => [...current, ...fresh.map((person) => ({ person, role: 'MEMBER' as AddRole }))]);
      const emails = fresh.filter((p) => !p.userId && p.email).map((p) => p.email!);
      if (!emails.length) return;
      let entries: { email?: string; userId?: string | null; name?: string | null; status?: string }[] = [];
      try {
        const reply = (await previewRoomMemberAdds(roomId, { emails })) as { entries?: typeof entries } | null;
        entries = reply?.entries ?? [];
      } catch {
        return;
      }
      const byEmail = new Map(entries.map((e) => [String(e.email ?? '').toLowerCase(), e]));
      const refused = new Set(
        fresh.filter((p) => !p.userId && p.email && byEmail.has(p.email) && !['will_add', 'will_invite'].includes(String(byEmail.get(p.email)!.status))).map((p) => p.key),
      );
      setAdds((current) =>
        current.flatMap((add) => {
          if (refused.has(add.person.key)) return [];
          const entry = add.person.email && !add.person.userId ? byEmail.get(add.person.email) : undefined;
          if (!entry) return [add];
          const invite = entry.status === 'will_invite';
          return [{ ...add, person: { ...add.person, invite, userId: entry.userId ?? null, name: entry.name || add.person.name } }];
        }),
      );
      if (refused.size) {
        showInfoToast(t('rooms:share.pending.removed', 'Removed {{count}} addresses that already have access or cannot be added', { count: refused.size }));
      }
    },
    [adds, roomId],
  );

  const save = useCallback(async () => {
    if (!dirty) {
      onClose();
      return;
    }
    setSaving(true);
    const additions = adds.map((a) => a.person);
    try {
      const roleRun = Promise.all(
        roleChanges.map(([userId, role]) =>
          updateMemberRole(roomId, userId, role).then(
            (): RoleOutcome => ({ userId, ok: true }),
            (): RoleOutcome => ({ userId, ok: false }),
          ),
        ),
      );
      const batchRun: Promise<{ reply: BatchAddReply } | { error: unknown } | null> = adds.length
        ? batchAddRoomMembers(roomId, { members: adds.map((a) => ({ userId: a.person.userId ?? undefined, email: a.person.email ?? undefined, role: a.role })) }).then(
            (reply) => ({ reply }),
            (error: unknown) => ({ error }),
          )
        : Promise.resolve(null);
      const [roleResults, batch] = await Promise.all([roleRun, batchRun]);
      const summary = summarizeSave(additions, roleResults, batch);
      for (const toast of saveToasts(summary, adds.length, t)) {
        showToast({
          type: toast.type,
          title: toast.title,
          message: toast.message,
          action: toast.details ? { label: t('rooms:share.errors.see', 'See error details'), onPress: onShowErrors } : undefined,
        });
      }
      const applied = new Set(roleResults.filter((r) => r.ok).map((r) => r.userId));
      setRoles((current) => Object.fromEntries(Object.entries(current).filter(([id]) => !applied.has(id))));
      setAdds((current) => current.filter((a) => !summary.settledKeys.has(a.person.key)));
      setFailed(summary.failed);
      refreshAfterMemberChange(queryClient, roomId, workspaceId);
    } catch (e) {
      console.error('Failed to save changes:', e);
      showErrorToast(t('rooms:share.save.failed', 'Failed to save changes'), t('rooms:share.save.tryAgain', 'Please try again'));
    } finally {
      setSaving(false);
    }
  }, [adds, dirty, onClose, onShowErrors, queryClient, roleChanges, roomId, workspaceId]);

  return { adds, setAdds, roles, setRoles, roleChanges, dirty, failed, saving, pick, save };
}
