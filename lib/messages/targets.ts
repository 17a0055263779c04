// Where a conversation lives: a channel (room) or a shared file's chat.

export type ChatTarget = { kind: 'channel'; channelId: string } | { kind: 'share'; shareId: string; revision?: number | string | null };

export interface ChatTargetCapabilities {
  hasRoomMeta: boolean;
  hydrateMembers: boolean;
  enableReplies: boolean;
}

const SHARE_CHAT_PREFIX = 'share-chat:';

export function channelChatTarget(channelId: string): ChatTarget {
  return { kind: 'channel', channelId };
}

export function shareChatTarget(shareId: string, revision?: number | string | null): ChatTarget {
  return { kind: 'share', shareId, revision };
}

/** The id of the target's message store. */
export function chatTargetStoreId(target: ChatTarget): string {
  return target.kind === 'channel' ? target.channelId : `${SHARE_CHAT_PREFIX}${target.shareId}`;
}

/** The realtime stream that carries the target's chat. */
export function chatTargetStreamKey(target: ChatTarget): string {
  return target.kind === 'channel' ? `channel:${target.channelId}::chat` : `share:${target.shareId}::chat`;
}

/** The room whose metadata the target reads; none for a share chat. */
export function chatTargetRoomMetaId(target: ChatTarget): string | undefined {
  return target.kind === 'channel' ? target.channelId : undefined;
}

export function chatTargetCapabilities(target: ChatTarget): ChatTargetCapabilities {
  const channel = target.kind === 'channel';
  return { hasRoomMeta: channel, hydrateMembers: channel, enableReplies: channel };
}

export function isShareChatStoreId(storeId: string): boolean {
  return storeId.startsWith(SHARE_CHAT_PREFIX);
}

/** The room whose metadata belongs to a store id; none for a share chat's store. */
export function storeIdRoomMetaId(storeId: string | null | undefined): string | undefined {
  if (!storeId || isShareChatStoreId(storeId)) return undefined;
  return storeId;
}
