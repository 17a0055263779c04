import React, { useState } from 'react';
import { View } from 'react-native';

import { Body, Error as ErrorText, Loader } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { isSessionTerminal, sendAgentSessionCommand } from '@/lib/agent-sessions';
import { isFetchError, serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import { EMessageRole, useCanEditMessage, useDeleteMessage, type Message } from '@/lib/messages';
import { space } from '@/lib/theme';

import { DialogFrame } from './DialogFrame';
import type { MessageAnchor } from './MessageDialogsProvider';

export interface DeleteMessageDialogProps {
  roomId: string;
  message: Message;
  anchor?: MessageAnchor;
  currentUserId?: string | null;
  onDeleted?(messageId: string): void;
  onClose(): void;
}

const isOwnUserMessage = (message: Message, userId: string | null | undefined) => !!userId && message.role === EMessageRole.User && message.userId === userId;

/** Stops a task that is still working, then deletes its message. */
async function deleteWithTask(message: Message, remove: (id: string) => Promise<void>): Promise<void> {
  const session = message.agentSession;
  if (session && !isSessionTerminal(session.state)) await sendAgentSessionCommand(session, { kind: 'stop' });
  await remove(message.id);
}

/** The service's own reason for a refusal, or the text of a failed stop; an HTTP status alone says nothing. */
function failureText(error: unknown): string | undefined {
  if (isFetchError(error)) return serverRejectionReason(error);
  return error instanceof Error && error.message.trim() ? error.message.trim() : undefined;
}

export function DeleteMessageDialog({ roomId, message, anchor, currentUserId, onDeleted, onClose }: DeleteMessageDialogProps) {
  const own = isOwnUserMessage(message, currentUserId);
  const permissions = useCanEditMessage(roomId, message.id, { enabled: !own });
  const remove = useDeleteMessage(roomId);
  const [deleting, setDeleting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const isTask = !!message.agentSession;

  const state = own ? 'allowed' : permissions.isPending ? 'checking' : permissions.isError ? 'failed' : permissions.data?.canDelete ? 'allowed' : 'refused';

  const confirm = () => {
    if (deleting || state !== 'allowed') return;
    setDeleting(true);
    setFailure(null);
    deleteWithTask(message, (id) => remove.mutateAsync(id))
      .then(() => {
        onDeleted?.(message.id);
        onClose();
      })
      .catch((error: unknown) => {
        setDeleting(false);
        setFailure(failureText(error) ?? t('chat.messageDialogs.delete.failed', 'The task could not be deleted. Please retry.'));
      });
  };

  let body: React.ReactNode;
  if (state === 'checking') {
    body = (
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Loader size="small" />
        <Body intent="secondary">{t('chat.messageDialogs.permissions.checking', 'Checking permissions...')}</Body>
      </View>
    );
  } else if (state === 'failed') {
    body = (
      <View style={{ gap: space(1) }}>
        <Body weight="semibold">{t('chat.messageDialogs.permissions.failed', 'Failed to check permissions')}</Body>
        <Body intent="secondary">{t('chat.messageDialogs.permissions.unverified', 'Unable to verify permissions.')}</Body>
      </View>
    );
  } else if (state === 'refused') {
    body = <Body>{t('chat.messageDialogs.delete.noPermission', 'No Permission To Delete')}</Body>;
  } else {
    body = (
      <Body>
        {isTask
          ? t('chat.messageDialogs.delete.confirmTask', 'Delete this task and its response? Any remaining work will be stopped.')
          : t('chat.messageDialogs.delete.confirm', 'Are you sure you want to delete this message?')}
      </Body>
    );
  }

  return (
    <DialogFrame
      testID="delete-message-dialog"
      title={isTask ? t('chat.messageDialogs.delete.taskTitle', 'Delete task') : t('chat.messageDialogs.delete.title', 'Delete message')}
      anchor={anchor}
      dismissible={!deleting}
      onClose={onClose}
      footer={
        <Modal.Footer
          onCancel={onClose}
          cancelButtonProps={{ disabled: deleting, testID: 'delete-message-cancel' }}
          onConfirm={state === 'allowed' ? confirm : undefined}
          confirmButtonProps={{ label: t('chat.messageDialogs.delete.action', 'Delete'), intent: 'error', loading: deleting, disabled: deleting, testID: 'delete-message-confirm' }}
        />
      }
    >
      <View style={{ gap: space(2) }}>
        {body}
        {failure ? <ErrorText testID="delete-message-error">{failure}</ErrorText> : null}
      </View>
    </DialogFrame>
  );
}
