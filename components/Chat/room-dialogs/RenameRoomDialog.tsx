import { useQueryClient } from '@tanstack/react-query';
import React, { useState } from 'react';

import { Body, TextInput } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import {
  ERoomType,
  invalidateRoomDetails,
  invalidateRoomLists,
  invalidateRoomMeta,
  ROOM_NAME_INPUT_MAX_UNITS,
  updateRoomMeta,
  validateRoomName,
} from '@/lib/rooms';
import { space } from '@/lib/theme';

import { errorMessage, roomTypeLabel } from './labels';

export interface RenameRoomDialogProps {
  roomId: string;
  roomName: string;
  roomType: ERoomType | string;
  /** Room owners and admins may rename. */
  canRename: boolean;
  workspaceId?: string | null;
  onClose: () => void;
  onDone?: (name: string) => void;
}

function placeholderFor(type: ERoomType | string): string {
  if (type === ERoomType.Thread) return t('rooms:rename.placeholder.thread', 'Thread name');
  if (type === ERoomType.DirectMessage) return t('rooms:rename.placeholder.conversation', 'Conversation name');
  return t('rooms:rename.placeholder.channel', 'team-product');
}

export function RenameRoomDialog({ roomId, roomName, roomType, canRename, workspaceId, onClose, onDone }: RenameRoomDialogProps) {
  const queryClient = useQueryClient();
  const { workspace } = useActiveWorkspace();
  const [name, setName] = useState(roomName);
  const [error, setError] = useState<string | undefined>();
  const [busy, setBusy] = useState(false);
  const typeLabel = roomTypeLabel(roomType);
  const title = t('rooms:rename.title', 'Rename {{roomType}}', { roomType: typeLabel });

  const submit = async () => {
    if (!canRename || busy) return;
    const problem = validateRoomName(t, name, roomName);
    if (problem) {
      setError(problem);
      return;
    }
    const trimmed = name.trim();
    setBusy(true);
    setError(undefined);
    try {
      await updateRoomMeta(roomId, { name: trimmed });
    } catch (failure) {
      setBusy(false);
      setError(errorMessage(failure) ?? t('rooms:rename.failed', 'Failed to rename. Please try again.'));
      return;
    }
    invalidateRoomMeta(queryClient, roomId);
    invalidateRoomDetails(queryClient, roomId);
    const ws = workspaceId ?? workspace?.id;
    if (ws) invalidateRoomLists(queryClient, ws);
    setBusy(false);
    onDone?.(trimmed);
    onClose();
  };

  return (
    <Modal isOpen onClose={busy ? undefined : onClose} accessibilityLabel={title}>
      <Modal.Header title={title} closeDisabled={busy} />
      <Modal.Body style={{ gap: space(3) }}>
        <Body>
          {t('rooms:rename.text', 'Pick a new name for "{{roomName}}"', { roomName })}
        </Body>
        {canRename ? (
          <TextInput
            testID="rename-room-input"
            autoFocus
            value={name}
            maxLength={ROOM_NAME_INPUT_MAX_UNITS}
            placeholder={placeholderFor(roomType)}
            accessibilityLabel={title}
            error={error}
            onChangeText={(value) => {
              setName(value);
              setError(undefined);
            }}
            onSubmitEditing={() => void submit()}
          />
        ) : (
          <Body intent="secondary">
            {t(
              'rooms:rename.noPermission',
              'You do not have permission to rename this {{roomType}}. Please contact the {{roomType}} owner to request access.',
              { roomType: typeLabel },
            )}
          </Body>
        )}
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={canRename ? () => void submit() : undefined}
        cancelButtonProps={{ disabled: busy }}
        confirmButtonProps={{ label: t('rooms:rename.confirm', 'Rename'), loading: busy, disabled: busy, testID: 'rename-room-confirm' }}
      />
    </Modal>
  );
}
