export * from './types';
export * from './keys';
export { applyHeartbeat } from './cache';
export {
  OWN_STATE_STALE_MS,
  PRESENCE_REFRESH_MS,
  STATUS_REFRESH_MS,
  displayedStatusesQuery,
  membersPresenceQuery,
  ownStateQuery,
} from './queries';
export * from './schedule';
export { getOwnState, getPresence, getStatuses, getOwnStatuses, createStatus, updateStatus, deleteStatus, type StatusFields } from './api';
export { heartbeatIntervalMs, lastHeartbeatAt, recordHeartbeat } from './heartbeat';
export { UserStateProvider, useUserStateContext, type UserStateContextValue } from './UserStateProvider';
export { MembersStateProvider, useMembersStateContext, useUserAvailability, type MembersStateContextValue } from './MembersStateProvider';
export { UserStatusProvider, useUserStatus, statusRefreshTimes } from './UserStatusProvider';
export { UserStatusContext, useUserStatusContext, type UserStatusContextValue } from './statusContext';
export { useStatusEditor, shownOwnerView, STATUS_LIMIT, type StatusDraft } from './useStatusEditor';
