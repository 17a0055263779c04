export { SessionControls, sessionControlsModel, type SessionControlsProps } from './SessionControls';
export { TaskToolbar, type TaskToolbarProps } from './TaskToolbar';
export { SteerDialog, type SteerDialogProps } from './SteerDialog';
export { useTaskControl } from './useTaskControl';
