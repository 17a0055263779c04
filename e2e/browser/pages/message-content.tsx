import React from 'react';
import { AppRegistry, ScrollView, View } from 'react-native';
import { QueryClientProvider } from '@tanstack/react-query';

import { MessageContent } from '@/components/Chat/content';
import { MessageInputContextProvider } from '@/components/Composer';
import type { Message } from '@/lib/messages';
import { queryClient } from '@/lib/query';
import { ThemeProvider, useTheme } from '@/lib/theme';

// Renders the messages in window.__CONTENT__ through the message content view, one block each. Answers to questions
// are recorded in window.__ANSWERS__ and accepted unless their text is "refuse".
declare global {
  interface Window {
    __CONTENT__?: { message: Message; streaming?: boolean; writable?: boolean }[];
    __DARK__?: boolean;
    __ANSWERS__?: { questionId?: string; answer: string }[];
  }
}

async function answer(questionId: string | undefined, text: string): Promise<boolean> {
  (window.__ANSWERS__ ??= []).push({ questionId, answer: text });
  await new Promise((resolve) => setTimeout(resolve, 50));
  return text !== 'refuse';
}

function Messages() {
  const theme = useTheme();
  const items = window.__CONTENT__ ?? [];
  return (
    <ScrollView style={{ backgroundColor: theme.background, height: '100vh' as never }}>
      <View nativeID="messages" style={{ gap: 24, padding: 16, maxWidth: 768, width: '100%', alignSelf: 'center' }}>
        {items.map(({ message, streaming, writable }, i) => (
          <View key={i} nativeID={`c${i}`} style={{ paddingLeft: 44 }}>
            <MessageContent message={message} roomId="room-1" writable={writable ?? true} streaming={streaming} onAnswer={answer} />
          </View>
        ))}
      </View>
    </ScrollView>
  );
}

function Page() {
  return (
    <QueryClientProvider client={queryClient}>
      <ThemeProvider scheme={window.__DARK__ ? 'dark' : 'light'}>
        <MessageInputContextProvider draftScope="room-1">
          <Messages />
        </MessageInputContextProvider>
      </ThemeProvider>
    </QueryClientProvider>
  );
}

AppRegistry.registerComponent('messageContent', () => Page);
AppRegistry.runApplication('messageContent', { rootTag: document.getElementById('root') });
