import React, { useState } from 'react';
import { View } from 'react-native';

import { Caption, TextInput } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { MAX_SESSION_INPUT_LENGTH } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { space } from '@/lib/theme';

// New direction for a running task, sent as a nudge with the trimmed text.

export interface SteerDialogProps {
  open: boolean;
  onClose(): void;
  /** Resolves true once the direction was taken; the dialog then closes. */
  onSend(text: string): Promise<boolean>;
}

export function SteerDialog({ open, onClose, onSend }: SteerDialogProps) {
  const [text, setText] = useState('');
  const [sending, setSending] = useState(false);
  const trimmed = text.trim();
  const left = MAX_SESSION_INPUT_LENGTH - text.length;

  const send = () => {
    if (!trimmed || sending) return;
    setSending(true);
    void onSend(trimmed).then((sent) => {
      setSending(false);
      if (sent) {
        setText('');
        onClose();
      }
    });
  };

  if (!open) return null;
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('agentSessions.steerTitle', 'Steer this task')} containerStyles={{ width: 480 }}>
      <View testID="steer-dialog">
        <Modal.Header
          title={t('agentSessions.steerTitle', 'Steer this task')}
          description={t('agentSessions.steerDescription', 'Tell the agent what to change. It takes your direction at its next step.')}
          onClose={onClose}
        />
        <Modal.Body>
          <View style={{ gap: space(1) }}>
            <TextInput
              testID="steer-input"
              value={text}
              onChangeText={(value) => setText(value.slice(0, MAX_SESSION_INPUT_LENGTH))}
              maxLength={MAX_SESSION_INPUT_LENGTH}
              multiline
              numberOfLines={4}
              autoFocus
              placeholder={t('agentSessions.steerPlaceholder', 'For example: focus on the European market')}
              accessibilityLabel={t('agentSessions.steerTitle', 'Steer this task')}
            />
            {left < 1000 ? <Caption testID="steer-remaining">{t('agentSessions.charactersLeft', '{{count}} characters left', { count: left })}</Caption> : null}
          </View>
        </Modal.Body>
        <Modal.Footer
          onCancel={onClose}
          onConfirm={send}
          cancelButtonProps={{ label: t('agentSessions.cancel', 'Cancel'), disabled: sending }}
          confirmButtonProps={{ label: t('agentSessions.sendDirection', 'Send'), disabled: !trimmed || sending, loading: sending, testID: 'steer-send' } }
        />
      </View>
    </Modal>
  );
}
