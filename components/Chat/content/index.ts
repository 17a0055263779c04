export { StatusGlyph, StatusRow, statusText, type StatusRowProps } from './StatusRow';
export { STATUS_TICK_MS, TaskStatusRow, type TaskStatusRowProps } from './TaskStatusRow';
export { WorkSessionCard, WorkSessionStatePill, useWorkSessionResponse, type UseWorkSessionResponse, type WorkSessionCardProps } from './WorkSessionCard';
export { ActivityItems } from './ActivityItems';
