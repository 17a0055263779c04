import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, CorvessaAvatar, Text, UserAvatar } from '@/components/kit';
import { useDatetimeFormatters } from '@/lib/i18n';
import { getReplySummaryDisplay, replySummaryAccessibilityLabel } from '@/lib/message-content';
import { isCorvessaUser, type ReplyMetadata } from '@/lib/messages';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import type { RowPerson } from './usePeople';

// The replies under a thread root: who took part, how many replies, when the last came; it opens the thread.

const BUBBLE_PX = 24;

function summaryText(aiSummary: unknown): string | null {
  if (typeof aiSummary === 'string') return aiSummary.trim() || null;
  if (aiSummary && typeof aiSummary === 'object') {
    const text = (aiSummary as { summary?: unknown; text?: unknown }).summary ?? (aiSummary as { text?: unknown }).text;
    return typeof text === 'string' && text.trim() ? text.trim() : null;
  }
  return null;
}

export interface ReplySummaryProps {
  metadata: ReplyMetadata | null | undefined;
  people: ReadonlyMap<string, RowPerson>;
  onOpen?: () => void;
  testID?: string;
}

export function ReplySummary({ metadata, people, onOpen, testID }: ReplySummaryProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  if (!metadata || !((metadata.totalReplyCount ?? 0) > 0)) return null;
  const display = getReplySummaryDisplay(metadata, small);
  const relative = display.lastActivityAt ? formatTimestampToRelative(display.lastActivityAt) : null;
  const aiSummary = summaryText(metadata.aiSummary);
  // Four characters always fit the bubble: a longer count is drawn smaller.
  const extraSize = (display.hiddenLabel?.length ?? 0) > 3 ? 'xxsmall' : 'xsmall';
  return (
    <View style={{ gap: space(1), alignSelf: 'flex-start', maxWidth: '100%' }}>
      <Pressable
        testID={testID}
        accessibilityRole="button"
        accessibilityLabel={replySummaryAccessibilityLabel(display, relative)}
        onPress={onOpen}
        style={(s) => ({
          flexDirection: 'row',
          alignItems: 'center',
          gap: space(2),
          paddingVertical: space(1),
          paddingHorizontal: space(2),
          marginLeft: -space(2),
          borderRadius: px(theme.borderRadius.small),
          backgroundColor: (s as { hovered?: boolean }).hovered ? theme.color.gray[10] : 'transparent',
        })}
      >
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
          {display.avatarIds.map((id) => {
            if (isCorvessaUser(id)) return <CorvessaAvatar key={id} size="xsmall" />;
            const person = people.get(id);
            return <UserAvatar key={id} size="xsmall" name={person?.name ?? ''} picture={person?.picture} />;
          })}
          {display.hiddenLabel ? (
            <View style={{ minWidth: BUBBLE_PX, height: BUBBLE_PX, paddingHorizontal: 2, borderRadius: BUBBLE_PX / 2, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[10] }}>
              <Text size={extraSize} weight="medium" numberOfLines={1}>
                {display.hiddenLabel}
              </Text>
            </View>
          ) : null}
        </View>
        <Text size="xsmall" weight="semibold" intent="primary">
          {display.countLabel}
        </Text>
        <Caption numberOfLines={1}>{relative ? `${display.lastReplyLabel} ${relative}` : display.lastReplyLabel}</Caption>
      </Pressable>
      {aiSummary ? (
        <Pressable accessibilityRole="button" onPress={onOpen}>
          <Caption numberOfLines={3}>{aiSummary}</Caption>
        </Pressable>
      ) : null}
    </View>
  );
}
