export { TaskList, TASK_PAGE_THRESHOLD, taskFilterOf, type TaskFilter } from './TaskList';
export { TaskRow, type TaskRowProps } from './TaskRow';
export { TaskDialog, type TaskDialogProps } from './TaskDialog';
export { StateBadge, type StateBadgeProps } from './StateBadge';
export { channelTypeIcon, taskBadge, taskRowIcon, taskRowName, taskRowObjective, taskRowTarget, taskRowTooltip, type TaskBadge, type TaskRowTarget } from './taskRow';
export { SessionHeader, sessionHeaderTitle, type SessionHeaderProps, type SessionOrigin } from './SessionHeader';
export { workSessionBadge } from './sessionRow';
