import React from 'react';
import { View } from 'react-native';
import { Caption, Code } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { chunkMessageContent, type ContentChunk } from '@/lib/message-content';
import type { ContentItem } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

// A task's activity as compact muted lines, for the status row's details.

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

export function ActivityItems({ items, roomId }: { items: readonly ContentItem[]; roomId?: string }) {
  const chunks = chunkMessageContent(items);
  return (
    <View style={{ gap: space(1) }}>
      {chunks.map((chunk, index) => (
        <Chunk key={index} chunk={chunk} roomId={roomId} />
      ))}
    </View>
  );
}
