import React from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import type { Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

// The content of a message as the row draws it. Until the content renderer lands this draws the text items as
// markdown and names the attachments.

export interface MessageBodyProps {
  message: Message;
  roomId: string;
  writable: boolean;
  streaming: boolean;
  onAnswer?: (questionId: string | null | undefined, answer: unknown) => Promise<unknown>;
}

export function MessageBody({ message, roomId, streaming }: MessageBodyProps) {
  const theme = useTheme();
  const text = message.content
    .filter((item) => item.type === 'text' && typeof item.text === 'string' && (!item.msgType || item.msgType === 'answer'))
    .map((item) => item.text as string)
    .join('\n');
  const files = message.content.filter((item) => item.type === 'file' || item.type === 'media').map((item) => String(item.fileName ?? item.attachmentId ?? ''));
  return (
    <View style={{ gap: space(1) }}>
      {text ? <Markdown content={text} isStreaming={streaming} roomId={roomId} /> : null}
      {files.length > 0 ? (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
          {files.map((file) => (
            <View key={file} style={{ paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle }}>
              <Caption numberOfLines={1}>{file.split('/').pop()}</Caption>
            </View>
          ))}
        </View>
      ) : null}
    </View>
  );
}
