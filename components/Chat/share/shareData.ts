import { useInfiniteQuery, useQuery, type QueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { APP_ORIGINS } from '@/lib/platform';
import {
  RoomQueryKeys,
  canLeaveRoom,
  invalidateRoomDetails,
  invalidateRoomLists,
  invalidateRoomMeta,
  roomDisplayName,
  searchRoomMembers,
  searchRoomMentions,
  useChannelOwnership,
  useGetRoomMeta,
  type RoomMember,
} from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { atLeast, normalizeMemberRole, type MemberRole } from './memberRules';
import type { PeopleCandidate } from './types';

// What the share dialog reads: the room, who is asking and with which roles, the members page by page, and the
// ownership facts the service gives owners and workspace admins.

export const MEMBERS_PAGE_SIZE = 30;

export interface ShareMember {
  key: string;
  userId: string;
  name: string;
  email: string | null;
  picture: string | null;
  role: MemberRole | null;
  isInvitation: boolean;
  invitedBy: string | null;
  isAgent: boolean;
  isWorkspaceMember: boolean;
  isBlocked: boolean;
  isDeactivated: boolean;
}

const text = (value: unknown) => (typeof value === 'string' ? value : null);

export function toShareMember(raw: RoomMember): ShareMember {
  const status = String(raw.status ?? '').toUpperCase();
  const isInvitation = raw.isInvitation === true || status === 'INVITED' || status === 'PENDING';
  const email = text(raw.email)?.toLowerCase() ?? null;
  const userId = text(raw.userId) ?? text(raw.id) ?? '';
  return {
    key: isInvitation ? `invite:${email}` : userId,
    userId,
    name: text(raw.name) ?? email ?? '',
    email,
    picture: text(raw.picture),
    role: isInvitation ? null : normalizeMemberRole(raw.role),
    isInvitation,
    invitedBy: text(raw.invitedBy),
    isAgent: raw.isAgent === true,
    isWorkspaceMember: raw.isWorkspaceMember !== false && !raw.workspaceName,
    isBlocked: raw.isBlocked === true || status === 'BLOCKED',
    isDeactivated: raw.isDeactivated === true || status === 'DEACTIVATED',
  };
}

export const membersSearchKey = (roomId: string, query: string) => [...RoomQueryKeys.room(roomId), 'members', 'search', query] as const;

export function currentUserId(): string | null {
  try {
    return UserStore.getItem()?.id ?? null;
  } catch {
    return null;
  }
}

/** The room's link on the home tab. */
export function roomLink(roomId: string): string {
  return `${APP_ORIGINS[APP_ORIGINS.length - 1]}/h/${encodeURIComponent(roomId)}?tab=home`;
}

export function useShareRoom(roomId: string, visible: boolean, memberQuery: string) {
  const meta = useGetRoomMeta(visible ? roomId : null);
  const { workspace } = useActiveWorkspace();
  const room = meta.data;
  const myRole = normalizeMemberRole(room?.ownershipLevel);
  const workspaceRole = normalizeMemberRole(workspace?.role);
  const isChannel = !!room && !room.isDm && !room.isThread && !room.isLive;
  const asksOwnership = visible && isChannel && (myRole === 'OWNER' || atLeast(workspaceRole, 'ADMIN'));
  const ownership = useChannelOwnership(asksOwnership ? roomId : null);
  const canLeave = useQuery({
    queryKey: [...RoomQueryKeys.room(roomId), 'members', 'canLeave'],
    queryFn: () => canLeaveRoom(roomId) as Promise<{ canLeave?: boolean }>,
    enabled: visible && myRole === 'OWNER',
    retry: false,
    meta: { persist: false },
  });
  const members = useInfiniteQuery({
    queryKey: membersSearchKey(roomId, memberQuery),
    queryFn: ({ pageParam }) => searchRoomMembers(roomId, { q: memberQuery || undefined, limit: MEMBERS_PAGE_SIZE, cursor: pageParam }),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => (typeof page.nextCursor === 'string' && page.nextCursor ? page.nextCursor : undefined),
    enabled: visible,
    meta: { persist: false },
  });
  const list = useMemo(() => {
    const seen = new Set<string>();
    const out: ShareMember[] = [];
    for (const page of members.data?.pages ?? []) {
      for (const raw of page.members ?? []) {
        const member = toShareMember(raw);
        if (seen.has(member.key)) continue;
        seen.add(member.key);
        out.push(member);
      }
    }
    return out;
  }, [members.data]);
  const total = typeof members.data?.pages[0]?.total === 'number' ? (members.data.pages[0].total as number) : undefined;
  return {
    meta,
    room,
    roomName: room ? (roomDisplayName(room) ?? null) : null,
    myRole,
    workspaceRole,
    workspaceId: room?.workspaceId ?? workspace?.id,
    teamWorkspace: !!workspace && workspace.type !== 'personal',
    isChannel,
    ownership: ownership.data ?? null,
    ownerCanLeave: canLeave.data?.canLeave === true,
    members,
    list,
    total,
  };
}

/** People to add: workspace members outside the room, and contacts to invite by address. */
export async function searchPeopleToAdd(roomId: string, workspaceId: string | undefined, query: string): Promise<PeopleCandidate[]> {
  const reply = (await searchRoomMentions(roomId, { workspaceId, q: query, limit: 10 })) as { users?: Record<string, unknown>[] } | null;
  const out: PeopleCandidate[] = [];
  for (const user of reply?.users ?? []) {
    const type = String(user.type ?? '').toUpperCase();
    const name = text(user.name) ?? text(user.email) ?? '';
    if (type === 'WS') out.push({ userId: text(user.id), email: text(user.email), name, picture: text(user.picture), workspaceName: text(user.workspaceName) });
    else if (type === 'CONTACT') out.push({ userId: null, email: text(user.email) ?? text(user.id), name, picture: text(user.picture), invite: true });
  }
  return out;
}

/** After a change: the member lists, the room (its count) and the room lists. */
export function refreshAfterMemberChange(queryClient: QueryClient, roomId: string, workspaceId: string | undefined): void {
  invalidateRoomDetails(queryClient, roomId);
  invalidateRoomMeta(queryClient, roomId);
  if (workspaceId) invalidateRoomLists(queryClient, workspaceId);
}
