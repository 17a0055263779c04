import React, { memo, startTransition, useCallback, useMemo, useRef, useState } from 'react';
import { Pressable, View, type ViewStyle } from 'react-native';

import { RELOAD_TO_ANSWER, answerRouteOf, canStopMessage, regenerateTargetOf, stopDiscardsIfEmpty, triggeringIdOf } from '@/lib/chat';
import { AgentSessionCommandError, COMMANDS_UNAVAILABLE, UPDATE_TO_CONTROL, isSessionTerminal, sendAgentSessionCommand } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { isGroupedAIMessage, isGroupedUserMessage, isTaskWorking } from '@/lib/message-content';
import { EMessageRole, PLACEHOLDER_MESSAGE_ID, isResponseSlotId, type Message } from '@/lib/messages';
import { space, useTheme, useUsingTouch } from '@/lib/theme';

import { agentDisplayName, AgentMessage } from './AgentMessage';
import { hasSomethingToShow } from './agentTask';
import { MessageAnchorContext, ModalContextProvider, useMessageListControls } from './context';
import { useLongPress } from './longPress';
import { MessageActionsSheet } from './MessageActionsSheet';
import { MessageActionBar, MessageToolbar } from './MessageToolbar';
import { RowReactionsView, useRowBookmark } from './social';
import type { MessageItemProps } from './types';
import { rowPeopleIds, useRowPeople } from './usePeople';
import { UserMessage } from './UserMessage';
import type { RowActionContext } from './useMessageActionList';

// One row of the message list: the user's or the agent's message with its header, content, reactions and replies,
// and the actions the row offers (hover toolbar with a pointer, a sheet after a long press on touch screens).

const hasReactions = (message: Message) => Object.values(message.reactions ?? {}).some((r) => (r?.count ?? 0) > 0);
const isAssistant = (message: Message) => message.role === EMessageRole.Assistant || message.role === EMessageRole.System;

/** Agent rows get reactions and actions only once they are stored, done and have something to show. */
function agentRowIsActionable(message: Message): boolean {
  if (message.isEphemeral || isResponseSlotId(message.id) || message.id === PLACEHOLDER_MESSAGE_ID) return false;
  if (isTaskWorking(message)) return false;
  if (message.agentSession && !isSessionTerminal(message.agentSession.state)) return false;
  return hasSomethingToShow(message);
}

function translateSessionError(error: unknown): never {
  if (error instanceof AgentSessionCommandError && error.message === COMMANDS_UNAVAILABLE) throw new Error(t('chat.message.answerUnavailable', COMMANDS_UNAVAILABLE));
  if (error instanceof AgentSessionCommandError && error.message === UPDATE_TO_CONTROL) throw new Error(t('chat.message.updateToControl', UPDATE_TO_CONTROL));
  throw error;
}

function MessageItemRow(props: MessageItemProps) {
  const { message, previousMessage, roomId, threadRootId, view, writable, isMember, decorations, bookmarked = false } = props;
  const previous = previousMessage === undefined ? message.previousContext : previousMessage;
  const isGrouped = props.isGrouped ?? (isAssistant(message) ? isGroupedAIMessage(message, previous) : (decorations?.isGroupedUser ?? isGroupedUserMessage(message, previous)));
  const controls = useMessageListControls();
  const theme = useTheme();
  const touch = useUsingTouch();
  const anchor = useRef<View>(null);
  const [pointerOver, setPointerOver] = useState(false);
  const [focusWithin, setFocusWithin] = useState(false);
  const hovered = pointerOver || focusWithin;
  const [toolbarActive, setToolbarActive] = useState(false);
  const [sheetOpen, setSheetOpen] = useState(false);
  const [reactionsView, setReactionsView] = useState<{ open: boolean; emoji?: string }>({ open: false });

  const peopleIds = useMemo(() => rowPeopleIds(message), [message]);
  const people = useRowPeople(roomId, peopleIds);
  const assistant = isAssistant(message);
  const isOwn = !assistant && !!controls.currentUserId && message.userId === controls.currentUserId;
  const context = { currentUserId: controls.currentUserId, isMember, activeAiResponses: controls.activeAiResponses };

  const actionable = writable && (assistant ? agentRowIsActionable(message) : !message.isEphemeral && message.id !== PLACEHOLDER_MESSAGE_ID);
  const reactions = hasReactions(message);
  const bookmark = useRowBookmark(roomId, message.id, bookmarked);
  const openReactions = useCallback((emoji?: string) => {
    // The dialog covers the row without a pointer leaving it: the toolbar goes with the hover.
    setPointerOver(false);
    setReactionsView({ open: true, emoji });
  }, []);

  const regenerateTarget = regenerateTargetOf(message, context);
  const viewAllReactions = useCallback(() => openReactions(), [openReactions]);
  const actionContext: RowActionContext = {
    message,
    roomId,
    threadRootId,
    inThreadView: view === 'thread',
    isMember,
    hasReactions: reactions,
    regenerateTarget,
    bookmarked,
    canBookmark: bookmark.available,
    toggleBookmark: bookmark.toggle,
    openReactions: viewAllReactions,
  };
  // Every row that is not deleted has its copy entries; a deleted one keeps what is about its replies and reactions.
  const withMenu = actionable && (!message.isDeleted || reactions || controls.repliesEnabled);
  const canAddReaction = actionable && isMember && !message.isDeleted && !reactions;

  const longPress = useLongPress(() => setSheetOpen(true), touch && actionable);
  const stoppable = writable && canStopMessage(message, context);
  const onStop = stoppable
    ? () => {
        const trigger = triggeringIdOf(message);
        if (trigger) controls.cancelMessage?.(trigger, stopDiscardsIfEmpty(message));
      }
    : undefined;
  const onRestart = regenerateTarget && controls.regenerateMessage ? () => controls.regenerateMessage?.(regenerateTarget) : undefined;
  const onAnswer = useCallback(
    async (questionId: string | undefined, answer: string): Promise<boolean> => {
      const route = answerRouteOf(message, questionId, answer, { isMember });
      if (route.kind === 'refused') throw new Error(route.reason === RELOAD_TO_ANSWER ? t('chat.message.reloadToAnswer', RELOAD_TO_ANSWER) : route.reason);
      if (route.kind === 'session') {
        if (controls.sendSessionCommand) await controls.sendSessionCommand(route.workspaceId, route.sessionId, route.command);
        else await sendAgentSessionCommand({ version: message.agentSession?.version, workspaceId: route.workspaceId, sessionId: route.sessionId }, route.command).catch(translateSessionError);
        return true;
      }
      if (!controls.answerQuestion) return false;
      return (await controls.answerQuestion(route.triggeringMessageId, route.questionId, answer)) !== false;
    },
    [message, isMember, controls],
  );

  const shared = {
    message,
    roomId,
    view,
    threadRootId,
    writable,
    isGrouped,
    people,
    decorations,
    repliesEnabled: controls.repliesEnabled,
    clampEnabled: controls.clampEnabled !== false,
    withDate: !!controls.readOnly || (!!threadRootId && message.id === threadRootId),
    readOnly: !!controls.readOnly,
    // A person's reactions stay visible where the agent's row shows none; only a writable row lets them toggle.
    showReactions: reactions && (assistant ? actionable : true),
    reactionsDisabled: !writable || !isMember || !!message.isEphemeral,
    onViewReactions: openReactions,
    onOpenThread: controls.openThread,
  };
  const senderName = assistant ? agentDisplayName(message) : (people.get(message.userId ?? '')?.name ?? message.userName ?? t('chat.room.someone', 'Someone'));
  const editing = !!controls.editingMessageId && controls.editingMessageId === message.id;
  const joined = decorations?.replyLine && !decorations.isJoinedAnswer ? decorations.replyLine : null;

  return (
    <MessageAnchorContext.Provider value={anchor}>
      <View
        ref={anchor}
        testID={`message-row-${message.id}`}
        {...({ dataSet: { messageId: message.id, originalMessageId: message.originalMessageId ?? '' } } as object)}
        // Rows pass under a resting pointer while the list scrolls: the toolbar they show on hover is made as a
        // transition, so making it never holds up the scroll.
        onPointerEnter={touch ? undefined : () => startTransition(() => setPointerOver(true))}
        onPointerLeave={touch ? undefined : () => startTransition(() => setPointerOver(false))}
        // Keyboard users reach the toolbar by moving focus into the row; it goes when focus leaves the row.
        onFocus={touch ? undefined : () => setFocusWithin(true)}
        onBlur={
          touch
            ? undefined
            : (event) => {
                const next = (event.nativeEvent as unknown as { relatedTarget?: Node | null }).relatedTarget;
                const node = anchor.current as unknown as HTMLElement | null;
                if (!next || !node?.contains?.(next)) setFocusWithin(false);
              }
        }
        {...longPress}
        style={{
          position: 'relative',
          paddingHorizontal: space(4),
          paddingTop: isGrouped ? 0 : space(3),
          paddingBottom: joined ? 0 : space(1),
          backgroundColor: editing ? theme.color.blue[5] : hovered && !touch && actionable ? theme.color.gray[0] : 'transparent',
          // A long press opens the sheet, not the browser's text selection or callout.
          ...(touch ? ({ userSelect: 'none', WebkitTouchCallout: 'none' } as ViewStyle) : null),
        }}
      >
        {joined ? (
          <View
            testID={`message-joined-${message.id}`}
            pointerEvents="none"
            style={{
              position: 'absolute',
              left: space(4) + 17,
              top: joined === 'self' ? space(3) : space(3) + 40,
              bottom: 0,
              width: 2,
              backgroundColor: joined === 'self' ? theme.color.gray[20] : theme.color.purple[30],
            }}
          />
        ) : null}
        {assistant ? <AgentMessage {...shared} onStop={onStop} onAnswer={onAnswer} onRestart={onRestart} /> : <UserMessage {...shared} isOwn={isOwn} />}
        {props.withActionBar && actionable && withMenu ? (
          <View style={{ marginTop: space(1), alignItems: isOwn ? 'flex-end' : 'flex-start', paddingLeft: isOwn ? 0 : 36 + space(3) }}>
            <MessageActionBar ctx={actionContext} canAddReaction={isMember && !message.isDeleted} />
          </View>
        ) : null}
        {!touch && actionable && withMenu && !props.withActionBar && (hovered || toolbarActive) ? (
          // Own messages carry their time at the right: their toolbar stands at the left.
          <View style={[{ position: 'absolute', zIndex: 1 }, isOwn ? { top: -space(1), left: space(4) } : { top: -space(3), right: space(4) }]}>
            <MessageToolbar ctx={actionContext} canAddReaction={canAddReaction} onActiveChange={setToolbarActive} />
          </View>
        ) : null}
        {touch && withMenu ? (
          // Reachable by assistive technology; on screen the long press opens the same sheet.
          <Pressable
            accessibilityRole="button"
            accessibilityLabel={t('chat.message.moreActions', 'More actions')}
            onPress={() => setSheetOpen(true)}
            style={{ position: 'absolute', width: 1, height: 1, overflow: 'hidden', opacity: 0, top: 0, right: 0 }}
          />
        ) : null}
        {sheetOpen ? (
          <MessageActionsSheet ctx={actionContext} open senderName={senderName} canReact={isMember && !message.isDeleted} onClose={() => setSheetOpen(false)} />
        ) : null}
        {reactionsView.open ? (
          <RowReactionsView message={message} roomId={roomId} open emoji={reactionsView.emoji} onClose={() => setReactionsView({ open: false })} />
        ) : null}
      </View>
    </MessageAnchorContext.Provider>
  );
}

export const MessageItem = memo(function MessageItem(props: MessageItemProps) {
  return (
    <ModalContextProvider>
      <MessageItemRow {...props} />
    </ModalContextProvider>
  );
});
