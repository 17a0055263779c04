import { useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import { UserStore } from '@/lib/storage';

import { deleteMessage, getCanEditMessage, type MessagePermissions } from './api';
import { MessageQueryKeys } from './keys';
import { EMessageRole, type Message } from './types';

// Who may change or remove a message. The client's rule decides what is offered; the service checks again and
// its permissions endpoint answers for another person's message.

/** A permission answer stays fresh this long: opening the same menu again asks nothing. */
export const MESSAGE_PERMISSIONS_FRESH_MS = 60_000;

const MANAGING_ROLES = new Set(['OWNER', 'ADMIN', 'ADMINISTRATOR']);

export interface DeleteRightsInput {
  /** Confirmed membership (an unknown membership counts as none). */
  isMember: boolean;
  /** The user's role in the room (ownershipLevel). */
  roomRole?: unknown;
  currentUserId?: string | null;
  message: Pick<Message, 'userId' | 'role' | 'threadRootId' | 'threadRootUserId'>;
}

const isAgentMessage = (message: Pick<Message, 'role'>) => message.role === EMessageRole.Assistant || message.role === EMessageRole.System;

/** Room owners and admins every message; others their own, and agent answers in threads whose root they wrote. */
export function canDeleteMessage({ isMember, roomRole, currentUserId, message }: DeleteRightsInput): boolean {
  if (!isMember || !currentUserId) return false;
  if (typeof roomRole === 'string' && MANAGING_ROLES.has(roomRole.toUpperCase())) return true;
  if (isAgentMessage(message)) return !!message.threadRootId && message.threadRootUserId === currentUserId;
  return message.userId === currentUserId;
}

export interface DeleteRightsRoom {
  isMember?: boolean;
  ownershipLevel?: unknown;
}

/** The signed-in user's id, or null before sign-in. */
export function storedUserId(): string | null {
  try {
    return UserStore.getItem()?.id ?? null;
  } catch {
    return null;
  }
}

export function useCanDeleteMessage(
  message: DeleteRightsInput['message'],
  room: DeleteRightsRoom | null | undefined,
  currentUserId: string | null | undefined = storedUserId(),
): boolean {
  return canDeleteMessage({ isMember: room?.isMember === true, roomRole: room?.ownershipLevel, currentUserId, message });
}

export function messagePermissionsQuery(roomId: string, messageId: string) {
  return {
    queryKey: MessageQueryKeys.canEdit(roomId, messageId),
    queryFn: () => getCanEditMessage(roomId, messageId),
    staleTime: MESSAGE_PERMISSIONS_FRESH_MS,
    retry: false,
    meta: { persist: false },
  } as const;
}

/** The permissions endpoint's answer for one message (canEdit and canDelete). */
export function useCanEditMessage(roomId: string, messageId: string, options: { enabled?: boolean } = {}) {
  return useQuery({ ...messagePermissionsQuery(roomId, messageId), enabled: (options.enabled ?? true) && !!roomId && !!messageId });
}

export type MessageAccess = 'allowed' | 'refused' | 'failed';

/** The author always; anyone else by the endpoint's canEdit (or canDelete), reusing a fresh answer. */
export async function checkMessageAccess(
  queryClient: QueryClient,
  roomId: string,
  message: Pick<Message, 'id' | 'userId' | 'role'>,
  currentUserId: string | null | undefined,
  right: keyof MessagePermissions = 'canEdit',
): Promise<MessageAccess> {
  if (currentUserId && message.userId === currentUserId && !isAgentMessage(message)) return 'allowed';
  try {
    const permissions = await queryClient.fetchQuery(messagePermissionsQuery(roomId, message.id));
    return permissions[right] ? 'allowed' : 'refused';
  } catch {
    return 'failed';
  }
}

/** The edit check as a function of the message. */
export function useHasUpdateMessageAccess(roomId: string, currentUserId: string | null | undefined) {
  const queryClient = useQueryClient();
  return useCallback((message: Pick<Message, 'id' | 'userId' | 'role'>) => checkMessageAccess(queryClient, roomId, message, currentUserId), [queryClient, roomId, currentUserId]);
}

export function useDeleteMessage(roomId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (messageId: string) => deleteMessage(roomId, messageId),
    onSettled: (_data, _error, messageId) => queryClient.removeQueries({ queryKey: MessageQueryKeys.canEdit(roomId, messageId) }),
  });
}
