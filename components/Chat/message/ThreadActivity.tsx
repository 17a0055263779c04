import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, CorvessaAvatar } from '@/components/kit';
import { t } from '@/lib/i18n';
import type { ThreadActivityState } from '@/lib/message-content';
import { px, space, useTheme } from '@/lib/theme';

import { DotsWave } from './DotsWave';

// What the agent is doing in a user's thread, shown under its root in the room view.

export interface ThreadActivityProps {
  state: ThreadActivityState | null;
  onOpenThread?: () => void;
  testID?: string;
}

export function ThreadActivity({ state, onOpenThread, testID }: ThreadActivityProps) {
  const theme = useTheme();
  if (!state) return null;
  if (state === 'replying') {
    return (
      <Pressable
        testID={testID}
        accessibilityRole="button"
        accessibilityLabel={t('chat.message.replying', 'Replying')}
        onPress={onOpenThread}
        style={(s) => ({
          flexDirection: 'row',
          alignItems: 'center',
          alignSelf: 'flex-start',
          gap: space(2),
          paddingVertical: space(1),
          paddingHorizontal: space(2),
          borderRadius: px(theme.borderRadius.small),
          backgroundColor: (s as { hovered?: boolean }).hovered ? theme.color.gray[10] : 'transparent',
        })}
      >
        <CorvessaAvatar size="xsmall" />
        <Caption weight="medium">{t('chat.message.replying', 'Replying')}</Caption>
      </Pressable>
    );
  }
  const pending = state === 'pending';
  return (
    <View testID={testID} style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(1) }}>
      <DotsWave tone={pending ? 'grey' : 'purple'} />
      <Caption>{pending ? t('chat.message.pending', 'Pending') : t('chat.message.thinking', 'Thinking')}</Caption>
    </View>
  );
}
