export {
  AVAILABLE_ROOM_PANELS,
  ROOM_NAVIGATION_GROUP_KEY,
  ROOM_RENAME_ITEM_KEY,
  copyRoomLink,
  roomLink,
  useRoomActions,
  type RoomActions,
  type RoomActionsRoom,
  type UseRoomActionsOptions,
} from './useRoomActions';
export { buildRoomActionItems, isGroupDm, isPrivateThread } from './roomActionItems';
export { RoomHeader, type RoomHeaderProps } from './RoomHeader';
export { ThreadHeader, threadLink, type ThreadHeaderProps } from './ThreadHeader';
export { roomBackTarget } from './backTarget';
