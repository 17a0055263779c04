import React from 'react';
import { Pressable, View } from 'react-native';

import { useOptionalUserProfile } from '@/components/Layout/UserProfileProvider';
import { Caption, Text, UserAvatar } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useUserStatus } from '@/lib/presence';
import { WORK_SESSION_NAVIGATION_ENABLED, getDisplayedReplyMetadata, splitTextAndMedia, useThreadRootActivity } from '@/lib/message-content';
import { isReplyRoot, type Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

import { ClampedText } from './ClampedText';
import { MessageContent } from '@/components/Chat/content';
import { MessageTimeLine } from './MessageTimeLine';
import { ReplySummary } from './ReplySummary';
import { RowReactions } from './social';
import { ThreadActivity } from './ThreadActivity';
import type { MessageItemDecorations, MessageView } from './types';
import type { RowPerson } from './usePeople';

export const AVATAR_COLUMN_PX = 36;
const NO_BREAK_SPACE = '\u00a0';

export interface UserMessageProps {
  message: Message;
  roomId: string;
  view: MessageView;
  /** The open thread (none in the room view). */
  threadRootId?: string | null;
  writable: boolean;
  isOwn: boolean;
  isGrouped: boolean;
  people: ReadonlyMap<string, RowPerson>;
  decorations?: MessageItemDecorations;
  repliesEnabled: boolean;
  clampEnabled: boolean;
  withDate: boolean;
  readOnly: boolean;
  showReactions: boolean;
  reactionsDisabled: boolean;
  onViewReactions: (emoji?: string) => void;
  onOpenThread?: (threadRootId: string) => void;
}

function previewText(preview: Record<string, unknown> | null | undefined): string {
  if (!preview) return '';
  for (const key of ['text', 'preview', 'content']) {
    const value = preview[key];
    if (typeof value === 'string' && value.trim()) return value.trim();
    if (Array.isArray(value)) {
      const text = value.map((item) => (item && typeof item === 'object' ? String((item as { text?: unknown }).text ?? '') : '')).join(' ').trim();
      if (text) return text;
    }
  }
  return '';
}

function AuthorHeader({ message, person, roomId, withDate }: { message: Message; person: RowPerson | undefined; roomId: string; withDate: boolean }) {
  const profile = useOptionalUserProfile();
  const status = useUserStatus(message.userId);
  const name = person?.name ?? message.userName ?? t('chat.room.someone', 'Someone');
  const open = () => message.userId && profile?.openUserProfile({ userId: message.userId, roomId, name, picture: person?.picture });
  const label = t('chat.message.viewProfile', "View {{name}}'s profile", { name });
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
      <Pressable accessibilityRole="button" accessibilityLabel={label} disabled={!profile} onPress={open}>
        <Text weight="semibold" numberOfLines={1}>
          {name}
        </Text>
      </Pressable>
      {person?.isChannelAccount ? <Pill label={t('chat.message.channelAccount', 'Channel account')} /> : null}
      {status?.emojiUnicode ? <Text accessibilityLabel={status.statusText || undefined}>{status.emojiUnicode}</Text> : null}
      <MessageTimeLine message={message} roomId={roomId} withDate={withDate} />
    </View>
  );
}

/** Its own component: the answer slot it watches changes often, and only this part of the row redraws for it. */
function RootActivity({ message, roomId, onOpenThread }: { message: Message; roomId: string; onOpenThread: () => void }) {
  // The root's work-session card is drawn only where the session screen can be opened.
  const { state } = useThreadRootActivity(roomId, message, { hasWorkSessionCard: WORK_SESSION_NAVIGATION_ENABLED && !!message.replyRootMessageWorkSession });
  return <ThreadActivity state={state} onOpenThread={onOpenThread} testID={`thread-activity-${message.id}`} />;
}

function Pill({ label }: { label: string }) {
  const theme = useTheme();
  return (
    <View style={{ paddingHorizontal: space(1), paddingVertical: 1, borderRadius: px(theme.borderRadius.xsmall), backgroundColor: theme.color.gray[10] }}>
      <Caption size="xxsmall" weight="medium">
        {label}
      </Caption>
    </View>
  );
}

export function UserMessage(props: UserMessageProps) {
  const { message, roomId, view, threadRootId, isOwn, isGrouped, people, decorations, repliesEnabled, clampEnabled, showReactions, onViewReactions, onOpenThread } = props;
  const theme = useTheme();
  const profile = useOptionalUserProfile();
  const person = message.userId ? people.get(message.userId) : undefined;
  const inRoomView = view === 'room' && !threadRootId;
  const bubbleColor = isOwn ? theme.color.gray[5] : theme.panel.main;
  const { textContent, mediaContent } = splitTextAndMedia(message.content);
  const empty = textContent.length === 0 && mediaContent.length === 0;

  const broadcast = inRoomView && message.isBroadcast && !!message.threadRootId && message.threadRootId !== message.id;
  const metadata = getDisplayedReplyMetadata(decorations && 'replySummary' in decorations ? decorations.replySummary : message.replyMetadata, inRoomView ? 'room' : 'thread');
  const showActivity = inRoomView && repliesEnabled && isReplyRoot(message);
  const openThread = () => onOpenThread?.(message.threadRootId && message.threadRootId !== message.id ? message.threadRootId : message.id);

  const bubble = message.isDeleted ? (
    <Caption testID={`message-deleted-${message.id}`}>{t('chat.message.deleted', 'This message was deleted.')}</Caption>
  ) : empty ? (
    <Text>{NO_BREAK_SPACE}</Text>
  ) : (
    <ClampedText enabled={clampEnabled} fadeColor={bubbleColor} testID={`message-clamp-${message.id}`}>
      <MessageContent message={message} roomId={roomId} writable={props.writable} readOnly={props.readOnly} />
    </ClampedText>
  );

  const below = (
    <>
      {showReactions ? <RowReactions message={message} roomId={roomId} onViewReactions={onViewReactions} disabled={props.reactionsDisabled} /> : null}
      {inRoomView && repliesEnabled ? (
        <>
          {showActivity ? <RootActivity message={message} roomId={roomId} onOpenThread={openThread} /> : null}
          <ReplySummary metadata={metadata} people={people} onOpen={openThread} testID={`reply-summary-${message.id}`} />
        </>
      ) : null}
    </>
  );

  const broadcastHead = broadcast ? (
    <View style={{ flexDirection: 'row', gap: space(1), alignItems: 'baseline', flexShrink: 1 }}>
      <Caption style={{ flexShrink: 0 }}>{t('chat.message.repliedTo', 'replied to:')}</Caption>
      <Caption numberOfLines={1} style={{ flexShrink: 1 }}>
        {previewText(message.threadRootPreview) || '...'}
      </Caption>
    </View>
  ) : null;
  const broadcastFoot = broadcast ? (
    <Pressable accessibilityRole="button" onPress={openThread} style={{ alignSelf: isOwn ? 'flex-end' : 'flex-start' }}>
      <Caption intent="primary" weight="medium">
        {t('chat.message.viewAllReplies', 'View all replies')}
      </Caption>
    </Pressable>
  ) : null;

  if (isOwn) {
    return (
      <View style={{ alignItems: 'flex-end', gap: space(1), paddingLeft: space(10) + space(2) }}>
        {!isGrouped ? <MessageTimeLine message={message} roomId={roomId} withDate={props.withDate} /> : null}
        {broadcastHead}
        <View
          style={{
            maxWidth: '100%',
            paddingHorizontal: space(3),
            paddingVertical: space(2),
            borderRadius: px(theme.borderRadius.medium),
            backgroundColor: bubbleColor,
            opacity: message.isDeleted ? 0.7 : 1,
          }}
        >
          {bubble}
        </View>
        {broadcastFoot}
        <View style={{ alignItems: 'flex-end', gap: space(1) }}>{below}</View>
      </View>
    );
  }

  const name = person?.name ?? message.userName ?? '';
  return (
    <View style={{ flexDirection: 'row', gap: space(3) }}>
      <View style={{ width: AVATAR_COLUMN_PX }}>
        {!isGrouped ? (
          <Pressable
            accessibilityRole="button"
            accessibilityLabel={t('chat.message.viewProfile', "View {{name}}'s profile", { name: name || t('chat.room.someone', 'Someone') })}
            disabled={!profile}
            onPress={() => message.userId && profile?.openUserProfile({ userId: message.userId, roomId, name, picture: person?.picture })}
          >
            <UserAvatar size="small" name={name} picture={person?.picture} />
          </Pressable>
        ) : null}
      </View>
      <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
        {!isGrouped ? <AuthorHeader message={message} person={person} roomId={roomId} withDate={props.withDate} /> : null}
        {broadcastHead}
        <View style={{ opacity: message.isDeleted ? 0.7 : 1 }}>{bubble}</View>
        {broadcastFoot}
        {below}
      </View>
    </View>
  );
}
