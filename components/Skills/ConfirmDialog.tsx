import React from 'react';

import { Modal } from '@/components/overlays';

export interface ConfirmRequest {
  title: string;
  description: string;
  confirmLabel: string;
  destructive?: boolean;
  run: () => void;
}

/** The second confirmation of a risky skill action. */
export function ConfirmDialog({ request, onClose }: { request: ConfirmRequest | null; onClose: () => void }) {
  return (
    <Modal isOpen={!!request} onClose={onClose} accessibilityLabel={request?.title ?? ''} containerStyles={{ width: 440 }}>
      {request ? (
        <>
          <Modal.Header title={request.title} description={request.description} onClose={onClose} />
          <Modal.Footer
            onCancel={onClose}
            onConfirm={() => {
              onClose();
              request.run();
            }}
            confirmButtonProps={{ label: request.confirmLabel, intent: request.destructive ? 'error' : 'primary', testID: 'skill-confirm' }}
          />
        </>
      ) : null}
    </Modal>
  );
}
