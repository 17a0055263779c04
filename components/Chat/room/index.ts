export { clearLastOpenedRoom, getLastOpenedRoom, setLastOpenedRoom } from './lastOpenedRoom';
export { isLandingThreadRoom, isNewDmPlaceholder, NEW_DM_PLACEHOLDER_NAME, threadOfRoute } from './roomKind';
export { useCachedUnreadCount } from './useCachedUnreadCount';
