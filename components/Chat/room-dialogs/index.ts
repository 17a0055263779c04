export { DeleteRoomDialog, type DeleteRoomDialogProps } from './DeleteRoomDialog';
export { LeaveOrRemoveDialog, routeAfterLeaving, type LeaveOrRemoveDialogProps } from './LeaveOrRemoveDialog';
export { RenameRoomDialog, type RenameRoomDialogProps } from './RenameRoomDialog';
export { roomDeletedText, roomTypeLabel } from './labels';
export { roomTabOfPath, useOpenRoomRoute } from './currentRoute';
