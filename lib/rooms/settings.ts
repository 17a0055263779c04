import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';

import { convertRoom, getChannelAccessSchema, searchChannels, updateRoomMeta, type RoomMember } from './api';
import { invalidateRoomDetails, invalidateRoomLists, invalidateRoomMeta } from './cache';
import { RoomQueryKeys } from './keys';
import { getRoomMember } from './memberLoader';
import { EChannelMembershipPolicy, EChannelVisibility } from './types';

// What the room settings read and write: the user's membership, the access schema (what may change and to what),
// the meta update, conversion of a direct message, and the room search used to pick a linked room.

export interface VisibilityOption {
  value: EChannelVisibility | string;
  allowedMembershipPolicies: (EChannelMembershipPolicy | string)[];
}

export interface ChannelAccessSchema {
  editable: { visibility: boolean; membershipPolicy: boolean; type: boolean };
  visibility: { current: EChannelVisibility | string | null; options: VisibilityOption[] };
  membershipPolicy: { current: EChannelMembershipPolicy | string | null };
  typeConversions: string[];
}

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((one): one is string => typeof one === 'string') : []);
const record = (value: unknown): Record<string, unknown> => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {});

/** The schema as received, with every missing part read as "nothing may change". */
export function parseAccessSchema(raw: unknown): ChannelAccessSchema {
  const schema = record(raw);
  const editable = record(schema.editable);
  const visibility = record(schema.visibility);
  const policy = record(schema.membershipPolicy);
  const options = Array.isArray(visibility.options) ? visibility.options : [];
  return {
    editable: { visibility: editable.visibility === true, membershipPolicy: editable.membershipPolicy === true, type: editable.type === true },
    visibility: {
      current: typeof visibility.current === 'string' ? visibility.current : null,
      options: options
        .map(record)
        .filter((one) => typeof one.value === 'string')
        .map((one) => ({ value: one.value as string, allowedMembershipPolicies: texts(one.allowedMembershipPolicies) })),
    },
    membershipPolicy: { current: typeof policy.current === 'string' ? policy.current : null },
    typeConversions: texts(schema.typeConversions),
  };
}

export const roomSettingsKeys = {
  accessSchema: (roomId: string) => [...RoomQueryKeys.room(roomId), 'accessSchema'] as const,
  member: (roomId: string, userId: string) => [...RoomQueryKeys.room(roomId), 'member', userId] as const,
  search: (query: string, channelType: string) => ['room', 'search', channelType, query] as const,
};

export function useChannelAccessSchema(roomId: string | null | undefined, options: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: roomSettingsKeys.accessSchema(roomId ?? ''),
    queryFn: async () => parseAccessSchema(await getChannelAccessSchema(roomId!)),
    enabled: (options.enabled ?? true) && !!roomId,
    retry: false,
    meta: { persist: false },
  });
}

/** One member of a room (null when the person has no membership), batched with the other lookups of the tick. */
export function useGetRoomMember(roomId: string | null | undefined, userId: string | null | undefined) {
  return useQuery<RoomMember | null>({
    queryKey: roomSettingsKeys.member(roomId ?? '', userId ?? ''),
    queryFn: () => getRoomMember(roomId!, userId!),
    enabled: !!roomId && !!userId,
    staleTime: 300000,
    meta: { persist: false },
  });
}

export function useUpdateRoomMeta(roomId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (changes: Record<string, unknown>) => updateRoomMeta(roomId, changes),
    // A refused update leaves the form as the user left it, so nothing is refetched under it.
    onSuccess: () => {
      invalidateRoomMeta(queryClient, roomId);
      invalidateRoomDetails(queryClient, roomId);
    },
  });
}

export interface ConvertRoomRequest {
  type: 'CHANNEL' | string;
  name?: string;
}

export function useConvertRoom(roomId: string, workspaceId?: string | null) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (request: ConvertRoomRequest) => convertRoom(roomId, { ...request }),
    onSuccess: () => {
      invalidateRoomMeta(queryClient, roomId);
      invalidateRoomDetails(queryClient, roomId);
      if (workspaceId) invalidateRoomLists(queryClient, workspaceId);
    },
  });
}

export const ROOM_SEARCH_LIMIT = 16;

export interface SearchedRoom {
  id: string;
  name: string;
  workspaceId?: string;
  type?: string;
  isDm?: boolean;
}

function searchedRooms(reply: unknown): SearchedRoom[] {
  const list = record(reply).channels;
  if (!Array.isArray(list)) return [];
  return list.map(record).flatMap((room) => {
    const id = typeof room.channelId === 'string' ? room.channelId : typeof room.id === 'string' ? room.id : '';
    if (!id) return [];
    const name = [room.channelName, room.displayName, room.name].find((one): one is string => typeof one === 'string' && one.length > 0) ?? '';
    return [{ id, name, workspaceId: typeof room.workspaceId === 'string' ? room.workspaceId : undefined, type: typeof room.type === 'string' ? room.type : undefined, isDm: room.isDm === true }];
  });
}

/** Rooms matching the text, at most 16; channels only when asked. */
export function useSearchChannels(query: string, options: { channelType?: string; enabled?: boolean } = {}) {
  const channelType = options.channelType ?? '';
  return useQuery({
    queryKey: roomSettingsKeys.search(query, channelType),
    queryFn: async () => searchedRooms(await searchChannels({ q: query, limit: ROOM_SEARCH_LIMIT, channelType: channelType || undefined })),
    enabled: options.enabled ?? true,
    staleTime: 30000,
    meta: { persist: false },
  });
}
