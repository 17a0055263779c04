import { useQueryClient } from '@tanstack/react-query';
import React, { useState } from 'react';

import { Body, Error as ErrorText } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { removeRoomMember } from '@/lib/rooms';

import { currentUserId, refreshAfterMemberChange } from './shareData';

// Stand-in for the room dialogs' leave/remove dialog, with the same props, until that one is merged here.

export interface LeaveOrRemoveDialogProps {
  roomId: string;
  roomName?: string | null;
  roomType: string;
  member?: { id: string; name: string };
  onClose(): void;
  onDone?(): void;
}

export function LeaveOrRemoveDialog({ roomId, roomName, roomType, member, onClose, onDone }: LeaveOrRemoveDialogProps) {
  const queryClient = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const me = currentUserId();
  const removing = !!member && member.id !== me;
  const run = async () => {
    setBusy(true);
    setError(null);
    try {
      await removeRoomMember(roomId, member?.id ?? me ?? '');
      refreshAfterMemberChange(queryClient, roomId, undefined);
      onDone?.();
      onClose();
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : t('rooms:share.leave.failed', 'Failed to remove member. Please try again.'));
      setBusy(false);
    }
  };
  const title = removing ? t('rooms:share.leave.removeTitle', 'Remove {{name}}', { name: member!.name }) : t('rooms:share.leave.title', 'Leave {{roomType}}', { roomType });
  const lead = removing ? t('rooms:share.leave.removeText', 'You are about to remove {{name}} from ', { name: member!.name }) : t('rooms:share.leave.text', 'You are about to leave ');
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title}>
      <Modal.Header title={title} onClose={onClose} />
      <Modal.Body>
        <Body>{`${lead}"${roomName ?? ''}".`}</Body>
        {error ? <ErrorText>{error}</ErrorText> : null}
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={run}
        confirmButtonProps={{ intent: 'error', loading: busy, label: removing ? t('rooms:share.leave.remove', 'Remove') : t('rooms:share.leave.leave', 'Leave') }}
      />
    </Modal>
  );
}
