import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useState } from 'react';

import { Body } from '@/components/kit';
import { showSuccessToast } from '@/components/kit/toastStore';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { deleteRoom, removeLandingDms, withRoomDeparture, type ERoomType } from '@/lib/rooms';

import { forgetRoom } from './afterDeparture';
import { useOpenRoomRoute } from './currentRoute';
import { errorMessage, roomDeletedText, roomTypeLabel } from './labels';

export interface DeleteRoomDialogProps {
  roomId: string;
  roomName: string;
  roomType: ERoomType | string;
  /** Room owners and admins may delete. */
  canDelete: boolean;
  workspaceId?: string | null;
  onClose: () => void;
  onDone?: () => void;
}

export function DeleteRoomDialog({ roomId, roomName, roomType, canDelete, workspaceId, onClose, onDone }: DeleteRoomDialogProps) {
  const queryClient = useQueryClient();
  const router = useRouter();
  const { workspace } = useActiveWorkspace();
  const { openRoomId, fallback } = useOpenRoomRoute();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const typeLabel = roomTypeLabel(roomType);
  const title = t('rooms:delete.title', 'Delete {{roomType}}', { roomType: typeLabel });

  const confirm = async () => {
    if (busy || !canDelete) return;
    setBusy(true);
    setError(null);
    const ws = workspaceId ?? workspace?.id;
    try {
      await withRoomDeparture(roomId, () => deleteRoom(roomId));
    } catch (failure) {
      setBusy(false);
      setError(errorMessage(failure) ?? t('rooms:delete.failed', 'Failed to delete. Please try again.'));
      return;
    }
    forgetRoom(queryClient, ws, roomId);
    if (ws) removeLandingDms(queryClient, ws);
    showSuccessToast(roomDeletedText(roomType));
    if (openRoomId === roomId) router.replace(fallback as never);
    setBusy(false);
    onDone?.();
    onClose();
  };

  return (
    <Modal isOpen onClose={busy ? undefined : onClose} accessibilityLabel={title}>
      <Modal.Header title={title} closeDisabled={busy} />
      <Modal.Body style={{ gap: 8 }}>
        <Body testID="delete-room-text">
          {t('rooms:delete.text', 'You are about to delete "{{roomName}}". This action cannot be undone.', { roomName })}
        </Body>
        {error ? (
          <Body intent="error" testID="delete-room-error">
            {error}
          </Body>
        ) : null}
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={() => void confirm()}
        cancelButtonProps={{ disabled: busy }}
        confirmButtonProps={{
          intent: 'error',
          label: t('rooms:delete.confirm', 'Delete'),
          loading: busy,
          disabled: busy || !canDelete,
          testID: 'delete-room-confirm',
        }}
      />
    </Modal>
  );
}
