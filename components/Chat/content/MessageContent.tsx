import React from 'react';
import { View } from 'react-native';

import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { applyGroundingCitationsToTextParts, buildCitationNumberMap } from '@/lib/markdown';
import {
  chunkMessageContent,
  firstExternalUrl,
  groundingImageSources,
  groupSteps,
  linkPreviewTexts,
  splitMessageSteps,
  splitTextAndMedia,
  stepGroupActionsLabel,
  stepGroupStatus,
  stepStatus,
  takeScheduledTaskReceipts,
  type ContentChunk,
  type IndexedContentItem,
  type StepGroup,
} from '@/lib/message-content';
import { EMessageRole, type ContentItem, type Message } from '@/lib/messages';
import { space } from '@/lib/theme';

import { GroundingImageSources } from './GroundingImageSources';
import { InlineMediaPreviews } from './InlineMediaPreviews';
import { LinkPreviewCard } from './LinkPreviewCard';
import { MessageChunk } from './MessageChunk';
import type { AnswerQuestion } from './QuestionForm';
import { ScheduledTaskCards } from './ScheduledTaskCards';
import { StatusRow } from './StatusRow';
import { useAskCorvessa } from './useAskCorvessa';

// A message's content as drawn in its row: the text items cut into chunks (and, for agent answers, progress steps
// drawn as status rows), then the task cards of scheduled tasks it created, its files, the images it drew on and
// the link it is about.

export interface MessageContentProps {
  message: Message;
  roomId?: string;
  /** The items drawn as text (a task's body, say); the message's own text items when not given. */
  content?: readonly ContentItem[];
  /** Its files; the message's own when not given. An empty list leaves them to the caller. */
  media?: readonly ContentItem[];
  /** The view lets the user answer questions and act on the message. */
  writable: boolean;
  /** A read-only view (a search hit, a shared transcript): no task cards. */
  readOnly?: boolean;
  /** The answer is still streaming into its last chunk. */
  streaming?: boolean;
  /** The message's task is still working: unfinished steps show as running. */
  working?: boolean;
  /** The caller draws the task cards itself (a work-session card shows them under the card). */
  deferReceipts?: boolean;
  onAnswer?: AnswerQuestion;
}

interface ChunkContext {
  roomId?: string;
  writable: boolean;
  onAnswer?: AnswerQuestion;
  stepByStepQuestions: boolean;
  onAskCorvessa?: (text: string) => void;
  citationNumberMap: Map<string, number>;
  streaming: boolean;
  streamingChunk: ContentChunk | null;
}

function ChunkList({ chunks, ctx, inStepDetails = false }: { chunks: readonly ContentChunk[]; ctx: ChunkContext; inStepDetails?: boolean }) {
  return (
    <>
      {chunks.map((chunk, index) => (
        <MessageChunk
          key={`${chunk.kind}-${chunk.contentBlockIndex ?? ''}-${index}`}
          chunk={chunk}
          roomId={ctx.roomId}
          writable={ctx.writable}
          streaming={!inStepDetails && chunk === ctx.streamingChunk}
          messageStreaming={ctx.streaming}
          inStepDetails={inStepDetails}
          onAnswer={ctx.onAnswer}
          stepByStepQuestions={ctx.stepByStepQuestions}
          onAskCorvessa={ctx.onAskCorvessa}
          citationNumberMap={ctx.citationNumberMap}
        />
      ))}
    </>
  );
}

function StepGroupView({ group, index, working, ctx }: { group: StepGroup; index: number; working: boolean; ctx: ChunkContext }) {
  const [expanded, setExpanded] = React.useState(false);
  return (
    <View style={{ gap: space(1) }} testID={`step-group-${index}`}>
      <StatusRow
        testID={`step-group-row-${index}`}
        label={group.summary}
        status={stepGroupStatus(group, working)}
        detail={stepGroupActionsLabel(group)}
        expandable={group.hasDetails}
        expanded={expanded && group.hasDetails}
        onToggle={() => setExpanded((value) => !value)}
      >
        {group.steps.map((step, stepIndex) => (
          <View key={stepIndex} style={{ gap: space(1) }}>
            {group.steps.length > 1 ? <StatusRow label={step.summary} status={stepStatus(step, working)} compact /> : null}
            <ChunkList chunks={step.items.filter((chunk) => !(chunk.kind === 'text' && chunk.msgType === 'ask_user'))} ctx={ctx} inStepDetails />
          </View>
        ))}
      </StatusRow>
      <ChunkList chunks={group.questions} ctx={ctx} />
      <ChunkList chunks={group.interStep} ctx={ctx} />
    </View>
  );
}

export const MessageContent = React.memo(function MessageContent({
  message,
  roomId,
  content,
  media,
  writable,
  readOnly = false,
  streaming = false,
  working = false,
  deferReceipts = false,
  onAnswer,
}: MessageContentProps) {
  const stepByStepQuestions = useEnableScheduledTasksV2();
  const onAskCorvessa = useAskCorvessa();
  const isAssistant = message.role === EMessageRole.Assistant;

  const own = React.useMemo(() => splitTextAndMedia(message.content), [message.content]);
  const textItems = content ?? own.textContent;
  const mediaItems = media ?? own.mediaContent;

  const drawn = React.useMemo(() => {
    const cited = isAssistant ? applyGroundingCitationsToTextParts([...(textItems as IndexedContentItem[])], message.groundingMetadata) : [...textItems];
    const { content: rest, receipts } = takeScheduledTaskReceipts(cited);
    // Items only meant for the live stream are dropped once the answer is complete.
    const chunks = chunkMessageContent(rest as IndexedContentItem[]).filter((chunk) => streaming || !(chunk.kind === 'text' && chunk.liveOnly));
    const split = splitMessageSteps(chunks);
    const citationNumberMap = buildCitationNumberMap(chunks.flatMap((chunk) => (chunk.kind === 'text' ? [{ type: 'markdown', content: chunk.text }] : [])));
    return { receipts, chunks, split, groups: groupSteps(split.steps), citationNumberMap };
  }, [isAssistant, textItems, message.groundingMetadata, streaming]);

  const imageSources = React.useMemo(() => (isAssistant ? groundingImageSources(message.groundingMetadata) : []), [isAssistant, message.groundingMetadata]);
  const linkPreview = React.useMemo(() => (streaming ? null : firstExternalUrl(linkPreviewTexts(textItems))), [streaming, textItems]);

  const ctx: ChunkContext = {
    roomId,
    writable,
    onAnswer,
    stepByStepQuestions,
    onAskCorvessa,
    citationNumberMap: drawn.citationNumberMap,
    streaming,
    streamingChunk: streaming ? (drawn.chunks[drawn.chunks.length - 1] ?? null) : null,
  };
  const { preStep, steps, postStep } = drawn.split;
  const showReceipts = !readOnly && !deferReceipts && drawn.receipts.length > 0;

  return (
    <View style={{ gap: space(2), minWidth: 0 }} testID="message-content">
      {steps.length === 0 ? (
        <ChunkList chunks={drawn.chunks} ctx={ctx} />
      ) : (
        <>
          <ChunkList chunks={preStep} ctx={ctx} />
          {drawn.groups.map((group, index) => (
            <StepGroupView key={index} group={group} index={index} working={working || streaming} ctx={ctx} />
          ))}
          <ChunkList chunks={postStep} ctx={ctx} />
        </>
      )}
      {showReceipts ? <ScheduledTaskCards receipts={drawn.receipts} /> : null}
      <InlineMediaPreviews items={mediaItems} roomId={roomId} />
      <GroundingImageSources sources={imageSources} />
      {linkPreview ? <LinkPreviewCard preview={linkPreview} /> : null}
    </View>
  );
});

/** The task cards of a message, for a caller that defers them from its content. */
export function MessageScheduledTaskCards({ message }: { message: Message }) {
  const receipts = React.useMemo(() => takeScheduledTaskReceipts(message.content ?? []).receipts, [message.content]);
  return <ScheduledTaskCards receipts={receipts} />;
}
