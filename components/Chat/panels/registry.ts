import { RoomContextPanel } from '@/components/Context';
import { RoomSettingsPanel } from '@/components/RoomSettings';
import { RoomTasksPanel } from '@/components/ScheduledTasks';
import { RoomSessionsPanel } from '@/components/Tasks';
import { ERoomPanel } from '@/lib/routes';

import { CodePreviewPanel } from './CodePreviewPanel';
import type { RoomPanelRegistration } from './types';

// Every side panel of the room, one registration each: the host shows the one the route's panel names. A panel is
// offered in the room actions only when it is registered here and listed in AVAILABLE_ROOM_PANELS.
//
// To add a panel: export a component taking RoomPanelProps from its area's index, import it here and add
// { panel: ERoomPanel.X, component: X }, then list ERoomPanel.X in AVAILABLE_ROOM_PANELS (header/roomActionItems.ts).

export const ROOM_PANEL_REGISTRATIONS: readonly RoomPanelRegistration[] = [
  { panel: ERoomPanel.Settings, component: RoomSettingsPanel },
  { panel: ERoomPanel.Memory, component: RoomContextPanel },
  { panel: ERoomPanel.Tasks, component: RoomTasksPanel },
  { panel: ERoomPanel.Sessions, component: RoomSessionsPanel },
  { panel: ERoomPanel.CodePreview, component: CodePreviewPanel, width: 560 },
];

export function getRoomPanel(panel: ERoomPanel | string | null | undefined): RoomPanelRegistration | undefined {
  if (!panel) return undefined;
  return ROOM_PANEL_REGISTRATIONS.find((one) => one.panel === panel);
}

export const DEFAULT_ROOM_PANEL_WIDTH = 400;
