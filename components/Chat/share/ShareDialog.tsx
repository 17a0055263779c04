import React from 'react';

import { Modal } from '@/components/overlays';
import { px, useTheme } from '@/lib/theme';

export interface ShareDialogProps {
  roomId: string;
  /** "View members": the list only, nothing can be changed. */
  readOnly?: boolean;
  visible: boolean;
  onClose(): void;
}

/** The members and sharing dialog of a room ("Manage sharing", or read-only "View members"). */
export function ShareDialog({ roomId, readOnly, visible, onClose }: ShareDialogProps) {
  const theme = useTheme();
  return (
    <Modal isOpen={visible} onClose={onClose} containerStyles={{ width: px(theme.containerWidth.medium) }} accessibilityLabel={roomId}>
      <Modal.Header onClose={onClose} />
      <Modal.Body>{readOnly ? null : null}</Modal.Body>
    </Modal>
  );
}
