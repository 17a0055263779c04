import React, { useCallback, useEffect, useRef, useState } from 'react';
import { View } from 'react-native';

import { OverlayPanel } from '@/components/kit';
import { Modal } from '@/components/overlays';
import type { ERoomPanel } from '@/lib/routes';
import { px, useScreenSm } from '@/lib/theme';

import { DEFAULT_ROOM_PANEL_WIDTH, getRoomPanel } from './registry';

// The room's side panel, as the route's panel names it: beside the conversation on wide screens, in a sheet on
// phones. A panel that is busy (saving) keeps the sheet from being dismissed under it.

export interface RoomPanelHostProps {
  roomId: string;
  panel: ERoomPanel | string | null | undefined;
  onClose: () => void;
}

export function RoomPanelHost({ roomId, panel, onClose }: RoomPanelHostProps) {
  const small = useScreenSm();
  const registration = getRoomPanel(panel);
  const busy = useRef(false);
  const [, setBusyShown] = useState(false);
  const onBusyChange = useCallback((next: boolean) => {
    busy.current = next;
    setBusyShown(next);
  }, []);
  // A new room or panel starts idle.
  useEffect(() => {
    busy.current = false;
  }, [roomId, panel]);
  const requestClose = useCallback(() => {
    if (!busy.current) onClose();
  }, [onClose]);

  if (!registration) return null;
  const Panel = registration.component;
  const body = <Panel key={`${registration.panel}:${roomId}`} roomId={roomId} inSheet={small} onClose={onClose} onBusyChange={onBusyChange} />;

  if (small) {
    return (
      <Modal isOpen fullscreen onClose={requestClose} accessibilityLabel={String(registration.panel)}>
        <View testID={`room-panel-${registration.panel}`} style={{ flex: 1 }}>
          {body}
        </View>
      </Modal>
    );
  }
  return (
    <View testID={`room-panel-${registration.panel}`} style={{ width: px(registration.width ?? DEFAULT_ROOM_PANEL_WIDTH), flexShrink: 0 }}>
      <OverlayPanel>{body}</OverlayPanel>
    </View>
  );
}
