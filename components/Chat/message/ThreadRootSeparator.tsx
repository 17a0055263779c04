import React from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// A line under a thread root with a pill saying what follows.

export interface ThreadRootSeparatorProps {
  label?: string | null;
  newReplies?: number;
  moreReplies?: number;
  replies?: number;
  testID?: string;
}

export function threadRootSeparatorLabel({ label, newReplies = 0, moreReplies = 0, replies = 0 }: Omit<ThreadRootSeparatorProps, 'testID'>): string | null {
  if (label) return label;
  if (newReplies > 0) return t('chat.message.newReplies', '{{count}} new replies', { count: newReplies });
  if (moreReplies > 0) return t('chat.message.moreReplies', '{{count}} more replies', { count: moreReplies });
  if (replies > 0) return t('chat.message.replyCount', '{{count}} replies', { count: replies });
  return null;
}

export function ThreadRootSeparator({ testID, ...counts }: ThreadRootSeparatorProps) {
  const theme = useTheme();
  const label = threadRootSeparatorLabel(counts);
  return (
    <View testID={testID} style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(2) }}>
      <View style={{ flex: 1, height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} />
      {label ? (
        <View style={{ paddingHorizontal: space(2), paddingVertical: 2, borderRadius: px(theme.borderRadius.large), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle }}>
          <Caption weight="medium">{label}</Caption>
        </View>
      ) : null}
      {label ? <View style={{ flex: 1, height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} /> : null}
    </View>
  );
}
