import React, { useMemo, useState } from 'react';

import { MessageContent, MessageScheduledTaskCards, TaskStatusRow, WorkSessionCard, useWorkSessionResponse, type AnswerQuestion } from '@/components/Chat/content';
import { View } from 'react-native';

import { CorvessaAvatar, SButton, Text } from '@/components/kit';
import { SavedTaskActivity } from '@/components/Sessions/outputs';
import { t } from '@/lib/i18n';
import { CORVESSA_USER, isCorvessaUser, isResponseSlotId, type Message } from '@/lib/messages';
import { space, useTheme } from '@/lib/theme';

import { getTaskBodyContent, getTaskSession, hasTaskStatusRow, isTaskAnswerCurrent, isTaskWorking, splitTextAndMedia } from '@/lib/message-content';

import { hasRoutingNote } from './agentTask';
import { ClampedText } from './ClampedText';
import { DotsWave } from './DotsWave';
import { MessageTaskToolbar } from './MessageTaskToolbar';
import { MessageTimeLine } from './MessageTimeLine';
import { ReplySummary } from './ReplySummary';
import { RowReactions } from './social';
import type { MessageItemDecorations, MessageView } from './types';
import type { RowPerson } from './usePeople';
import { AVATAR_COLUMN_PX } from './UserMessage';

export interface AgentMessageProps {
  message: Message;
  roomId: string;
  view: MessageView;
  threadRootId?: string | null;
  writable: boolean;
  isGrouped: boolean;
  people: ReadonlyMap<string, RowPerson>;
  decorations?: MessageItemDecorations;
  repliesEnabled: boolean;
  clampEnabled: boolean;
  withDate: boolean;
  readOnly: boolean;
  showReactions: boolean;
  reactionsDisabled: boolean;
  /** The Stop control of a plain answer, when the row offers it. */
  onStop?: () => void;
  onViewReactions: (emoji?: string) => void;
  onOpenThread?: (threadRootId: string) => void;
  onAnswer?: AnswerQuestion;
  /** Restarts a stopped or failed task, when the row offers it. */
  onRestart?: () => void;
}

/** The agent's name on the row: the product's for scheduled tasks and messages without an author name. */
export function agentDisplayName(message: Pick<Message, 'userName' | 'userId' | 'scheduledTaskId' | 'scheduledBy'>): string {
  if (message.scheduledTaskId || message.scheduledBy || !message.userName) return t('chat.room.agentName', 'Corvessa');
  return message.userId && isCorvessaUser(message.userId) && message.userName === CORVESSA_USER.name ? t('chat.room.agentName', 'Corvessa') : message.userName;
}

export function AgentMessage(props: AgentMessageProps) {
  const { message, roomId, view, threadRootId, writable, isGrouped, people, decorations, repliesEnabled, clampEnabled, showReactions, onStop, onViewReactions, onOpenThread } = props;
  const theme = useTheme();
  const working = isTaskWorking(message);
  // A message drawn first while it streamed stays open when it completes.
  const [streamedOnMount] = useState(() => !!message.isEphemeral || isResponseSlotId(message.id));
  const body = useMemo(() => splitTextAndMedia(getTaskBodyContent(message)), [message]);
  const hasBody = body.textContent.length > 0 || body.mediaContent.length > 0;
  const streaming = working && (!!message.isEphemeral || isResponseSlotId(message.id));
  const inRoomView = view === 'room' && !threadRootId;
  const card = useWorkSessionResponse(message);
  // Under a work-session card the answer shows only once it is the current one; a question the task waits on
  // stays in view meanwhile, since answering it is what lets the task go on.
  const answerCurrent = !card.shown || isTaskAnswerCurrent(message);
  const questions = useMemo(() => (answerCurrent ? [] : body.textContent.filter((item) => item.msgType === 'ask_user')), [answerCurrent, body.textContent]);
  const showBody = hasBody && (answerCurrent || questions.length > 0);
  const metadata = decorations && 'replySummary' in decorations ? decorations.replySummary : undefined;

  // A task is controlled through its session until it completes; a plain answer has its Stop.
  const taskSession = getTaskSession(message);
  const taskControls =
    writable && taskSession && taskSession.state !== 'completed' ? (
      <MessageTaskToolbar message={message} roomId={roomId} session={taskSession} onRestart={props.onRestart} />
    ) : null;
  const stop = card.shown
    ? null
    : (taskControls ??
      (writable && onStop ? (
        <SButton size="xxsmall" variant="outline" leftIcon="stop-filled" label={t('chat.message.stop', 'Stop')} onPress={onStop} testID={`message-stop-${message.id}`} />
      ) : null));

  return (
    <View style={{ flexDirection: 'row', gap: space(3) }}>
      <View style={{ width: AVATAR_COLUMN_PX }}>{!isGrouped ? <CorvessaAvatar size="small" /> : null}</View>
      <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
        {!isGrouped ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
            <Text weight="semibold" numberOfLines={1}>
              {agentDisplayName(message)}
            </Text>
            <MessageTimeLine message={message} roomId={roomId} withDate={props.withDate} />
            {stop ? <View style={{ marginLeft: 'auto' }}>{stop}</View> : null}
          </View>
        ) : stop ? (
          <View style={{ alignSelf: 'flex-end' }}>{stop}</View>
        ) : null}
        {card.shown || hasTaskStatusRow(message) ? (
          <TaskStatusRow
            message={message}
            inCard={card.shown}
            roomId={roomId}
            renderSavedActivity={taskSession ? (draw) => <SavedTaskActivity session={taskSession} renderItems={draw} /> : undefined}
          />
        ) : null}
        {card.shown ? (
          <>
            <WorkSessionCard message={message} response={card} controls={taskControls} />
            <MessageScheduledTaskCards message={message} />
          </>
        ) : null}
        {showBody ? (
          <ClampedText enabled={clampEnabled && !working} initiallyCollapsed={!streamedOnMount} fadeColor={theme.panel.main} testID={`message-clamp-${message.id}`}>
            <MessageContent
              message={message}
              roomId={roomId}
              content={answerCurrent ? body.textContent : questions}
              media={answerCurrent ? body.mediaContent : []}
              writable={writable}
              readOnly={props.readOnly}
              streaming={streaming}
              working={working}
              deferReceipts={card.shown}
              onAnswer={props.onAnswer}
            />
          </ClampedText>
        ) : null}
        {working && !card.shown ? <DotsWave tone={hasRoutingNote(message) ? 'purple' : 'grey'} testID={`message-wave-${message.id}`} /> : null}
        {showReactions ? <RowReactions message={message} roomId={roomId} onViewReactions={onViewReactions} disabled={props.reactionsDisabled} /> : null}
        {inRoomView && repliesEnabled && metadata ? <ReplySummary metadata={metadata} people={people} onOpen={() => message.threadRootId && onOpenThread?.(message.threadRootId)} testID={`reply-summary-${message.id}`} /> : null}
      </View>
    </View>
  );
}
