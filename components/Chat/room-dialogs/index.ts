export { DeleteRoomDialog, type DeleteRoomDialogProps } from './DeleteRoomDialog';
export { LeaveOrRemoveDialog, type LeaveOrRemoveDialogProps } from './LeaveOrRemoveDialog';
export { forgetRoom, routeAfterLeaving } from './afterDeparture';
export { RenameRoomDialog, type RenameRoomDialogProps } from './RenameRoomDialog';
export { roomDeletedText, roomTypeLabel } from './labels';
export { roomTabOfPath, useOpenRoomRoute } from './currentRoute';
