import React from 'react';
import { AppRegistry, ScrollView, View } from 'react-native';

import { StatusRow, TaskStatusRow, WorkSessionCard } from '@/components/Chat/content';
import { Caption } from '@/components/kit';
import { getWorkSessionResponse, type WorkSessionDisplayState } from '@/lib/message-content';
import { EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';
import { ThemeProvider, useTheme } from '@/lib/theme';

// The status rows and work-session cards of agent answers in their states, for browser checks and screenshots.
declare global {
  interface Window {
    __DARK__?: boolean;
  }
}

const started = new Date(Date.now() - 65_000).toISOString();
const session = (state: string, extra: Record<string, unknown> = {}) => ({ version: 1, workspaceId: 'w', sessionId: `s-${state}`, generation: 1, outputCursor: 2, state, startedAt: started, ...extra });
const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: EMessageType.Text, text: value, ...extra });
const steps = [
  text('Searching the web', { msgType: 'step_start' }),
  text('corvessa pricing 2026', { msgType: 'step_update' }),
  text('', { msgType: 'step_end' }),
  text('Reading three sources', { msgType: 'step_start' }),
  text('', { msgType: 'step_end' }),
];
const agent = (id: string, extra: Partial<Message>): Message => ({ id, role: EMessageRole.Assistant, timestamp: started, content: [], ...extra });

const TASKS: [string, Message][] = [
  ['working', agent('t1', { agentSession: session('running'), content: steps })],
  ['answering', agent('t2', { agentSession: session('running'), content: [...steps, text('The plan costs', { isComplete: false })] })],
  ['completed', agent('t3', { agentSession: session('completed', { completedAt: new Date(Date.parse(started) + 61_000).toISOString() }), content: [...steps, text('The plan costs 12 a month.')] })],
  ['paused', agent('t4', { agentSession: session('paused', { reason: 'Paused by the user.' }), content: steps })],
  ['failed', agent('t5', { agentSession: session('failed', { reason: 'The browser tool stopped responding.' }), content: [text('Routing this to a research agent.', { msgType: 'router_rationale' }), ...steps] })],
];

const CARDS: [WorkSessionDisplayState, Record<string, unknown>][] = [
  ['running', { title: 'Quarterly report' }],
  ['needs_input', { title: 'Quarterly report', needsInput: true, reason: 'Which quarter should I use?' }],
  ['waiting', {}],
  ['failed', { title: 'Import contacts', reason: 'The file could not be read.' }],
  ['completed', { title: 'Slides for Monday' }],
];

function Showcase() {
  const theme = useTheme();
  return (
    <ScrollView style={{ backgroundColor: theme.background }}>
      <View nativeID="showcase" style={{ gap: 20, padding: 16, maxWidth: 768 }}>
        <View nativeID="rows" style={{ gap: 8 }}>
          {(['running', 'completed', 'paused', 'stopped', 'failed', 'idle'] as const).map((status) => (
            <StatusRow key={status} label={`Step ${status}`} detail={status === 'completed' ? '3 actions' : null} status={status} expandable={status !== 'idle'} />
          ))}
        </View>
        {TASKS.map(([name, message]) => (
          <View key={name} nativeID={`task-${name}`} style={{ gap: 4 }}>
            <Caption>{name}</Caption>
            <TaskStatusRow message={message} />
          </View>
        ))}
        {CARDS.map(([state, extra]) => {
          const base = session(state === 'needs_input' ? 'paused' : state, extra);
          const message = agent(`c-${state}`, { agentSession: base, agentSessionSummary: { responseId: 'r', revision: 2, state: base.state }, content: [text('Collecting the figures from the finance sheet')] });
          return (
            <View key={state} nativeID={`card-${state}`}>
              <WorkSessionCard message={message} response={{ ...getWorkSessionResponse(message, false, true), open: () => undefined }} onDelete={() => undefined} />
            </View>
          );
        })}
      </View>
    </ScrollView>
  );
}

function Page() {
  return (
    <ThemeProvider scheme={window.__DARK__ ? 'dark' : 'light'}>
      <Showcase />
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('agent-status', () => Page);
AppRegistry.runApplication('agent-status', { rootTag: document.getElementById('root') });
