import React from 'react';
import { View } from 'react-native';

import { Body, SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { space } from '@/lib/theme';

import { DialogFrame } from './DialogFrame';
import type { MessageAnchor } from './MessageDialogsProvider';

export type EditRefusal = 'refused' | 'failed';

export interface EditPermissionNoticeProps {
  refusal: EditRefusal;
  anchor?: MessageAnchor;
  onClose(): void;
}

/** Why a message cannot be edited: no right to, or the check itself failed. */
export function EditPermissionNotice({ refusal, anchor, onClose }: EditPermissionNoticeProps) {
  return (
    <DialogFrame
      testID="edit-permission-notice"
      title={t('chat.messageDialogs.editTitle', 'Edit message')}
      anchor={anchor}
      onClose={onClose}
      footer={
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end', paddingHorizontal: space(6), paddingVertical: space(4) }}>
          <SButton testID="edit-permission-close" variant="outline" label={t('common.close', 'Close')} onPress={onClose} />
        </View>
      }
    >
      {refusal === 'failed' ? (
        <View style={{ gap: space(1) }}>
          <Body weight="semibold">{t('chat.messageDialogs.permissions.failed', 'Failed to check permissions')}</Body>
          <Body intent="secondary">{t('chat.messageDialogs.permissions.unverified', 'Unable to verify permissions.')}</Body>
        </View>
      ) : (
        <Body>{t('chat.messageDialogs.editNoPermission', 'No Permission To Edit')}</Body>
      )}
    </DialogFrame>
  );
}
