import React from 'react';
import { View } from 'react-native';

import { CodeBlock, Markdown } from '@/components/Markdown';
import { stripInternalCitationMarkers, type CitationNumberMap } from '@/lib/markdown';
import type { ContentChunk } from '@/lib/message-content';

import { CodeResultBox } from './CodeResultBox';
import { QuestionForm, type AnswerQuestion } from './QuestionForm';

// One chunk of a message's content: code, what code printed, a question, or markdown text.

// Activity texts inside a step's details read as notes, not as the answer.
const DETAIL_MSG_TYPES = new Set(['step_update', 'thinking', 'tool_use', 'tool_result']);

export interface MessageChunkProps {
  chunk: ContentChunk;
  roomId?: string;
  writable: boolean;
  /** This chunk is the one the answer is streaming into. */
  streaming: boolean;
  /** The message is still streaming (its citation markers are not resolved yet). */
  messageStreaming?: boolean;
  /** Drawn inside an expanded step. */
  inStepDetails?: boolean;
  onAnswer?: AnswerQuestion;
  /** Questions one field at a time, with "Custom" answers. */
  stepByStepQuestions?: boolean;
  onAskCorvessa?: (selectedText: string) => void;
  citationNumberMap?: CitationNumberMap;
}

export const MessageChunk = React.memo(function MessageChunk({
  chunk,
  roomId,
  writable,
  streaming,
  messageStreaming = streaming,
  inStepDetails = false,
  onAnswer,
  stepByStepQuestions = false,
  onAskCorvessa,
  citationNumberMap,
}: MessageChunkProps) {
  if (chunk.kind === 'code') {
    return <CodeBlock code={chunk.code} language={chunk.language ?? ''} isStreaming={streaming} withoutImages={false} />;
  }
  if (chunk.kind === 'code_result') return <CodeResultBox output={chunk.output} outcome={chunk.outcome} />;
  if (chunk.msgType === 'ask_user' && writable) {
    // The custom MCP approval prompt belongs with the agent's tool approvals; until then it is asked as a plain
    // question, which answers the same way.
    return <QuestionForm chunk={chunk} onAnswer={onAnswer} stepByStep={stepByStepQuestions} />;
  }
  if (!chunk.text.trim()) return null;
  if (inStepDetails && chunk.msgType && DETAIL_MSG_TYPES.has(chunk.msgType)) {
    return <Markdown content={chunk.text} compact muted roomId={roomId} onAskCorvessa={onAskCorvessa} citationNumberMap={citationNumberMap} />;
  }
  const content = messageStreaming ? stripInternalCitationMarkers(chunk.text) : chunk.text;
  return (
    <View style={{ minWidth: 0 }}>
      <Markdown content={content} isStreaming={streaming} roomId={roomId} onAskCorvessa={onAskCorvessa} citationNumberMap={citationNumberMap} />
    </View>
  );
});
