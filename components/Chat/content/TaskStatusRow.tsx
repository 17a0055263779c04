import React, { useEffect, useState, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';
import { Caption } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { getRoutingNote, getTaskActivityContent, getTaskExpansion, getTaskStatus, isRoutingNote, isTaskAnswerCurrent, isTaskWorking } from '@/lib/message-content';
import type { ContentItem, Message } from '@/lib/messages';
import { space, useTheme } from '@/lib/theme';
import { ActivityItems } from './ActivityItems';
import { StatusRow } from './StatusRow';

// The status line above an agent task: what it is doing (a clock redrawn every second while it works), or how it
// ended, with its activity folded underneath.

export const STATUS_TICK_MS = 1000;

/** The current time, moving on every second while `ticking`. */
function useNow(ticking: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!ticking) return undefined;
    const timer = setInterval(() => setNow(Date.now()), STATUS_TICK_MS);
    return () => clearInterval(timer);
  }, [ticking]);
  return now;
}

export interface TaskStatusRowProps {
  message: Message;
  /** The row stands over a work-session card (it does not unfold there). */
  inCard?: boolean;
  roomId?: string;
  /** Draws activity items; the message content renderer by default of the host, else compact lines. */
  renderActivity?: (items: ContentItem[]) => ReactNode;
  /** The task's saved activity read from its outputs, drawn with the row's activity renderer. */
  renderSavedActivity?: (draw: (items: ContentItem[]) => ReactNode) => ReactNode;
}

// After work the saved activity comes from the task's outputs; the message adds what they do not hold.
const isAfterWorkItem = (item: ContentItem) => item.type === 'code' || item.type === 'code_result' || item.msgType === 'thinking';

export function TaskStatusRow({ message, inCard = false, roomId, renderActivity, renderSavedActivity }: TaskStatusRowProps) {
  const theme = useTheme();
  const [expanded, setExpanded] = useState(false);
  const [savedShown, setSavedShown] = useState(false);
  const now = useNow(isTaskWorking(message));
  // The moment this row first saw the answer up, where its clock stops when the answer carries no time of its own.
  const [answerSeenAt, setAnswerSeenAt] = useState<number | null>(null);
  const answerCurrent = isTaskAnswerCurrent(message, { waitingCounts: true });
  if (answerCurrent && answerSeenAt === null) setAnswerSeenAt(now);
  const status = getTaskStatus(message, { now, answerSeenAt, inCard });
  const expansion = getTaskExpansion(message, inCard);

  const note = getRoutingNote(message);
  const noteText = status.showRoutingNote && note?.text?.trim() ? note.text : null;
  const activity = getTaskActivityContent(message).filter((item) => !(noteText && isRoutingNote(item)));
  // While working the details are the live steps; the saved view (and the view after work) adds code and results.
  const live = activity.filter((item) => item.type !== 'code' && item.type !== 'code_result');
  const shown = status.working && !savedShown ? live : activity;
  const draw = (items: ContentItem[]) => (renderActivity ? renderActivity(items) : <ActivityItems items={items} working={status.working} roomId={roomId} />);
  const savedOutputs = !!renderSavedActivity && (message.agentSession?.outputCursor ?? 0) > 0 && (!status.working || savedShown);
  const afterWork = status.working ? [] : activity.filter(isAfterWorkItem);

  return (
    <View testID="task-status-row" style={{ gap: space(1) }}>
      {noteText ? (
        <View testID="task-routing-note">
          <Markdown content={noteText} compact muted roomId={roomId} />
        </View>
      ) : null}
      <StatusRow
        label={status.label}
        status={status.status}
        explanation={status.explanation}
        expandable={expansion.expandable}
        expanded={expanded}
        onToggle={() => setExpanded((open) => !open)}
      >
        {savedOutputs ? (
          <>
            {renderSavedActivity(draw)}
            {afterWork.length ? draw(afterWork) : null}
          </>
        ) : shown.length ? (
          draw(shown)
        ) : null}
        {expansion.offersSavedActivity ? (
          <Pressable accessibilityRole="button" onPress={() => setSavedShown((open) => !open)} style={{ alignSelf: 'flex-start' }}>
            <Caption color={theme.color.blue[60]}>
              {savedShown ? t('chats:content.hideSavedActivity', 'Hide saved activity') : t('chats:content.showSavedActivity', 'Show saved activity')}
            </Caption>
          </Pressable>
        ) : null}
      </StatusRow>
    </View>
  );
}
