export {
  RoomQueryKeys,
  UNREAD_FILTER,
  WORKSPACE_SCOPED_ROOM_KEYS,
  isRoomDetailKey,
  isRoomListKey,
  isRoomMetaKey,
  isUnreadListKey,
  workspaceOfRoomKey,
} from './keys';
export {
  cancelRoomQueries,
  findRoomType,
  invalidateLandingThreads,
  invalidateLiveRooms,
  invalidateRepliesLayout,
  invalidateRoomDetails,
  invalidateRoomLists,
  invalidateRoomMeta,
  invalidateUnreadLists,
  isDirectMessage,
  markHiddenUnreadListsStale,
  removeLandingDms,
  scopeHoldsRoomType,
  shownUnreadListsMissRoom,
  updateRoomTimestampInCache,
  uuidV7Time,
  workspacesWithRooms,
  type RoomTimestampUpdate,
} from './cache';
export { ROOM_STREAM_EVENTS, acceptNewestMessage, newestMessages, roomStreamHandlers, type NewestMessage } from './realtime';
export * from './types';
export {
  LANDING_THREAD_NAME,
  REPLIES_MIN_MEMBERS,
  canCreateRoom,
  getDmParticipantUserIds,
  getRepliesEnabled,
  getRoomPageName,
  getRoomType,
  getRoomTypeFromSystemKey,
  isGroupDmRoom,
  isLandingRoom,
  isLandingThread,
  isThreadTitlePending,
  markThreadTitlePending,
  oneToOneDmPeerId,
  roomDisplayName,
} from './helpers';
export { MAX_ROOM_NAME_LENGTH, ROOM_NAME_INPUT_MAX_UNITS, useValidateRoomName, validateRoomName, type Translate } from './validateRoomName';
export * from './api';
export { MEMBER_BATCH_MAX, getRoomMember } from './memberLoader';
export { flattenChannelList, removeRoomFromLists, roomBelongsToScope, setRoomStarredInLists, syncThreadInRepliesLayout } from './listCache';
export {
  CHANNEL_LIST_STALE_TIME_MS,
  ROOM_META_STALE_TIME_MS,
  roomMetaQuery,
  starredContinuationKey,
  storeRepliesLayoutPage,
  useChannelList,
  useChannelOwnership,
  useEnableReplies,
  useFindExistingDM,
  useGetRoomMeta,
  useRepliesLayout,
  useSetPreference,
  useTransferChannelOwnership,
  useUpsertLandingDM,
  type ChannelListOptions,
  type RepliesLayoutData,
  type SetPreferenceVariables,
} from './queries';
