export { TasksScreen, type TasksScreenProps } from './TasksScreen';
export { ScheduledRouteGate } from './ScheduledRouteGate';
export { CreateTaskDialog, creationTitle, type CreateTaskDialogProps } from './dialogs/CreateTaskDialog';
export { TaskPane, type TaskPaneProps } from './pane/TaskPane';
export {
  SCHEDULED_ROUTE_PARAM_KEYS,
  readScheduledRouteParams,
  roomScheduledTasksHref,
  scheduledHref,
  scheduledRedirect,
  scheduledScreenRoute,
  scheduledTaskHref,
  type ScheduledRouteParams,
  type ScheduledTaskTab,
} from './routeParams';
export { useRoomScheduledTasks, type RoomScheduledTasks } from './useRoomScheduledTasks';
export { RoomTasksPanel, type RoomTasksPanelProps } from './roomPanel/RoomTasksPanel';
