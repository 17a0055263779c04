import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Text, UserAvatar } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import type { ReplyMetadata } from '@/lib/messages';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import type { RowPerson } from './usePeople';

// The replies under a thread root: who took part, how many replies, when the last came; it opens the thread.

const SMALL_SCREEN_AVATARS = 3;
const SMALL_SCREEN_CROWD = 4;

export interface ReplySummaryDisplay {
  count: number;
  avatarIds: string[];
  /** Unique participants not drawn ("+N"); 0 when all are drawn. */
  extra: number;
  lastActivityAt?: string;
  aiSummary: string | null;
}

function summaryText(aiSummary: unknown): string | null {
  if (typeof aiSummary === 'string') return aiSummary.trim() || null;
  if (aiSummary && typeof aiSummary === 'object') {
    const text = (aiSummary as { summary?: unknown; text?: unknown }).summary ?? (aiSummary as { text?: unknown }).text;
    return typeof text === 'string' && text.trim() ? text.trim() : null;
  }
  return null;
}

/** The root's summary with its display variant laid over while the agent replies (room view only). */
export function effectiveReplyMetadata(metadata: ReplyMetadata | null | undefined, inRoomView: boolean): ReplyMetadata | null {
  if (!metadata) return null;
  const display = metadata.displayReplyMetadata;
  if (inRoomView && metadata.isAiReplyingThreadRootMsg && display && typeof display === 'object') return { ...metadata, ...(display as ReplyMetadata) };
  return metadata;
}

export function replySummaryDisplay(metadata: ReplyMetadata | null | undefined, smallScreen: boolean): ReplySummaryDisplay | null {
  const count = metadata?.totalReplyCount ?? 0;
  if (!metadata || count <= 0) return null;
  const first = [...new Set(metadata.firstParticipantIds ?? [])];
  const unique = Math.max(metadata.uniqueParticipantCount ?? first.length, first.length);
  const avatarIds = smallScreen && unique > SMALL_SCREEN_CROWD ? first.slice(0, SMALL_SCREEN_AVATARS) : first;
  return { count, avatarIds, extra: Math.max(0, unique - avatarIds.length), lastActivityAt: metadata.lastActivityAt, aiSummary: summaryText(metadata.aiSummary) };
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
  const display = replySummaryDisplay(metadata, small);
  if (!display) return null;
  const countText = t('chat.message.replyCount', '{{count}} replies', { count: display.count });
  const lastText = display.lastActivityAt ? `${t('chat.message.lastReply', 'Last reply')} ${formatTimestampToRelative(display.lastActivityAt)}` : '';
  const extraText = `+${display.extra}`;
  // Four characters always fit the bubble: a longer count is drawn smaller.
  const extraSize = extraText.length > 3 ? 'xxsmall' : 'xsmall';
  return (
    <View style={{ gap: space(1), alignSelf: 'flex-start', maxWidth: '100%' }}>
      <Pressable
        testID={testID}
        accessibilityRole="button"
        accessibilityLabel={[countText, lastText].filter(Boolean).join(', ')}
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
            const person = people.get(id);
            return <UserAvatar key={id} size="xsmall" name={person?.name ?? ''} picture={person?.picture} />;
          })}
          {display.extra > 0 ? (
            <View style={{ minWidth: 24, height: 24, paddingHorizontal: 2, borderRadius: 12, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[10] }}>
              <Text size={extraSize} weight="medium" numberOfLines={1}>
                {extraText}
              </Text>
            </View>
          ) : null}
        </View>
        <Text size="xsmall" weight="semibold" intent="primary">
          {countText}
        </Text>
        {lastText ? <Caption numberOfLines={1}>{lastText}</Caption> : null}
      </Pressable>
      {display.aiSummary ? (
        <Pressable accessibilityRole="button" onPress={onOpen}>
          <Caption numberOfLines={3}>{display.aiSummary}</Caption>
        </Pressable>
      ) : null}
    </View>
  );
}
