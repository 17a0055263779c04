import { useQueryClient } from '@tanstack/react-query';
import { useGlobalSearchParams, useRouter } from 'expo-router';
import React, { useState } from 'react';

import { Body } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { ERoomType, invalidateRoomDetails, invalidateRoomMeta, removeRoomMember, withRoomDeparture } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';
import { space } from '@/lib/theme';

import { forgetRoom, routeAfterLeaving } from './afterDeparture';
import { errorMessage, roomTypeLabel } from './labels';

export interface LeaveOrRemoveDialogProps {
  roomId: string;
  roomName: string;
  roomType: ERoomType | string;
  /** The member to remove; absent (or the current user) means the current user leaves. */
  member?: { id: string; name: string };
  workspaceId?: string | null;
  onClose: () => void;
  /** Called after the request succeeded and the after-effects ran. */
  onDone?: (result: { left: boolean }) => void;
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export function LeaveOrRemoveDialog({ roomId, roomName, roomType, member, workspaceId, onClose, onDone }: LeaveOrRemoveDialogProps) {
  const queryClient = useQueryClient();
  const router = useRouter();
  const { tab } = useGlobalSearchParams<{ tab?: string }>();
  const { workspace } = useActiveWorkspace();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const me = currentUserId();
  const leaving = !member || member.id === me;
  const typeLabel = roomTypeLabel(roomType);

  const title = leaving
    ? t('rooms:leave.title', 'Leave {{roomType}}', { roomType: typeLabel })
    : t('rooms:remove.title', 'Remove {{name}}', { name: member.name });
  const text = leaving
    ? t('rooms:leave.text', 'You are about to leave "{{roomName}}".', { roomName })
    : t('rooms:remove.text', 'You are about to remove {{name}} from "{{roomName}}".', { name: member.name, roomName });

  const confirm = async () => {
    const userId = leaving ? me : member.id;
    if (!userId || busy) return;
    setBusy(true);
    setError(null);
    try {
      if (leaving) {
        await withRoomDeparture(roomId, () => removeRoomMember(roomId, userId));
        forgetRoom(queryClient, workspaceId ?? workspace?.id, roomId);
        router.replace(routeAfterLeaving(roomType, tab) as never);
      } else {
        await removeRoomMember(roomId, userId);
        invalidateRoomDetails(queryClient, roomId);
        invalidateRoomMeta(queryClient, roomId);
        void queryClient.invalidateQueries({ queryKey: ['search', 'people'] });
      }
      setBusy(false);
      onDone?.({ left: leaving });
      onClose();
    } catch (failure) {
      setBusy(false);
      setError(errorMessage(failure) ?? t('rooms:remove.failed', 'Failed to remove member. Please try again.'));
    }
  };

  return (
    <Modal isOpen onClose={busy ? undefined : onClose} accessibilityLabel={title}>
      <Modal.Header title={title} closeDisabled={busy} />
      <Modal.Body style={{ gap: space(2) }}>
        <Body testID="leave-remove-text">
          {text}
        </Body>
        {error ? (
          <Body intent="error" testID="leave-remove-error">
            {error}
          </Body>
        ) : null}
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={() => void confirm()}
        cancelButtonProps={{ disabled: busy, testID: 'leave-remove-cancel' }}
        confirmButtonProps={{
          intent: 'error',
          label: leaving ? t('rooms:leave.confirm', 'Leave') : t('rooms:remove.confirm', 'Remove'),
          loading: busy,
          disabled: busy,
          testID: 'leave-remove-confirm',
        }}
      />
    </Modal>
  );
}
