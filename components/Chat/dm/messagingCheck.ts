import { useQuery } from '@tanstack/react-query';

import { previewRoomMemberAdds } from '@/lib/rooms';
import { checkWorkspaceMembers, WorkspaceQueryKeys } from '@/lib/workspaces';

import type { PreviewEntry } from './recipientRules';

// The service's two answers the "To:" field asks for: which suggested people are workspace members, and whether
// someone outside them could be added to (or invited into) the landing direct message.

/** The preview's entry for this address or person; undefined when the reply names neither. */
export async function previewMessaging(landingRoomId: string, who: { email?: string | null; userId?: string }): Promise<PreviewEntry | undefined> {
  const email = who.email?.trim().toLowerCase();
  const reply = (await previewRoomMemberAdds(landingRoomId, {
    emails: email ? [email] : [],
    participants: !email && who.userId ? [{ userId: who.userId }] : undefined,
  })) as { entries?: PreviewEntry[] } | null;
  const entries = reply?.entries ?? [];
  return entries.find((e) => (email && e.email?.toLowerCase() === email) || (!!who.userId && e.userId === who.userId));
}

/** Membership of the suggested people in the active workspace; nothing is known until it answers. */
export function useWorkspaceMembership(workspaceId: string | undefined, userIds: readonly string[]) {
  const ids = [...new Set(userIds)].sort();
  return useQuery({
    queryKey: WorkspaceQueryKeys.membersCheck(workspaceId ?? 'none', ids),
    queryFn: () => checkWorkspaceMembers(ids),
    enabled: !!workspaceId && ids.length > 0,
    staleTime: 60000,
    meta: { persist: false },
  }).data;
}
