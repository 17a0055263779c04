export { getRoomPanel, ROOM_PANEL_REGISTRATIONS, DEFAULT_ROOM_PANEL_WIDTH } from './registry';
export { RoomPanelHost, type RoomPanelHostProps } from './RoomPanelHost';
export type { RoomPanelProps, RoomPanelRegistration } from './types';
export { CodePreviewPanel, CodePreviewScope } from './CodePreviewPanel';
