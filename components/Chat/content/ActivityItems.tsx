import React from 'react';
import { View } from 'react-native';
import { Caption, Code } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { chunkMessageContent, splitMessageSteps, stepStatus, type ContentChunk } from '@/lib/message-content';
import type { ContentItem } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';
import { StatusRow } from './StatusRow';

// A task's activity for the status row's details: each step as its own small status row over its updates.

function fence(code: string, language?: string): string {
  const longest = Math.max(2, ...(code.match(/`+/g) ?? []).map((run) => run.length));
  const ticks = '`'.repeat(longest + 1);
  return `${ticks}${language ?? ''}\n${code}\n${ticks}`;
}

function Chunk({ chunk, roomId }: { chunk: ContentChunk; roomId?: string }) {
  const theme = useTheme();
  if (chunk.kind === 'code') return <Markdown content={fence(chunk.code, chunk.language)} compact roomId={roomId} />;
  if (chunk.kind === 'code_result') {
    return (
      <View style={{ gap: space(1), padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.gray[5] }}>
        <Caption>{chunk.outcome === 'OUTCOME_OK' ? t('chats:content.output', 'Output') : t('chats:content.error', 'Error')}</Caption>
        <Code selectable numberOfLines={8}>
          {chunk.output}
        </Code>
      </View>
    );
  }
  if (!chunk.text.trim() || chunk.msgType === 'step_end' || chunk.msgType === 'step_failed') return null;
  return <Markdown content={chunk.text} compact muted roomId={roomId} />;
}

export interface ActivityItemsProps {
  items: readonly ContentItem[];
  /** The task still works, so an unfinished step is running rather than left unfinished. */
  working?: boolean;
  roomId?: string;
}

export function ActivityItems({ items, working = false, roomId }: ActivityItemsProps) {
  const { preStep, steps, postStep } = splitMessageSteps(chunkMessageContent(items));
  const draw = (chunks: ContentChunk[], prefix: string) => chunks.map((chunk, index) => <Chunk key={`${prefix}${index}`} chunk={chunk} roomId={roomId} />);
  return (
    <View style={{ gap: space(1) }}>
      {draw(preStep, 'pre')}
      {steps.map((step, index) => (
        <View key={index} style={{ gap: space(1) }}>
          <StatusRow label={step.summary} status={stepStatus(step, working)} compact />
          {step.items.length ? <View style={{ paddingLeft: space(5), gap: space(1) }}>{draw(step.items, `s${index}-`)}</View> : null}
          {draw(step.interStep, `i${index}-`)}
        </View>
      ))}
      {draw(postStep, 'post')}
    </View>
  );
}
