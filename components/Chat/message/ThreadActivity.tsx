import React from 'react';
import { Pressable, View } from 'react-native';
import { useSnapshot } from 'valtio';

import { Caption, CorvessaAvatar } from '@/components/kit';
import { t } from '@/lib/i18n';
import { EMessageCategory, getOrCreateMessageStore, responseSlotId, type Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

import { DotsWave } from './DotsWave';

// What the agent is doing in a user's thread, shown under its root in the room view.

export type ThreadActivityState = 'pending' | 'replying' | 'thinking' | null;

export interface ThreadActivityInput {
  /** The thread's answer slot while it is live, if any. */
  slot: Pick<Message, 'category' | 'isEphemeral'> | null | undefined;
  isAiReplying: boolean;
  /** A work-session card stands under the root: only the "Replying" form is shown. */
  hasWorkSessionCard: boolean;
}

export function threadActivityState({ slot, isAiReplying, hasWorkSessionCard }: ThreadActivityInput): ThreadActivityState {
  const live = slot && slot.isEphemeral ? slot : null;
  let state: ThreadActivityState = null;
  if (live?.category === EMessageCategory.PendingStatus) state = 'pending';
  else if (isAiReplying || live?.category === EMessageCategory.Response) state = 'replying';
  else if (live) state = 'thinking';
  if (hasWorkSessionCard && state !== 'replying') return null;
  return state;
}

/** The root's answer slot in the room store ("<root id>_response_slot"), read so only that entry re-renders the row. */
export function useThreadRootSlot(storeId: string | undefined, rootId: string): Message | undefined {
  const store = useSnapshot(getOrCreateMessageStore(storeId ?? '')) as Record<string, Message>;
  return storeId ? store[responseSlotId(rootId)] : undefined;
}

export interface ThreadActivityProps {
  state: ThreadActivityState;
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
