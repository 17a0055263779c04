import type { ComponentType } from 'react';

import type { ERoomPanel } from '@/lib/routes';

// What the room's side panel host hands each panel. A panel draws its own header and close button; the host only
// decides where it sits (beside the conversation on wide screens, in a sheet on phones) and how it closes.

export interface RoomPanelProps {
  roomId: string;
  /** The panel sits in a sheet (phones) rather than beside the conversation. */
  inSheet: boolean;
  /** Clears the route's panel. */
  onClose: () => void;
  /** While busy (a save in flight) the host will not close the panel from outside (Escape, the sheet's back). */
  onBusyChange: (busy: boolean) => void;
}

export interface RoomPanelRegistration {
  panel: ERoomPanel;
  component: ComponentType<RoomPanelProps>;
  /** Width beside the conversation; the host's default when absent. */
  width?: number;
}
