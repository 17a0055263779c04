import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { getRowDecorations } from '@/lib/message-content';
import { CORVESSA_ID, EMessageCategory, EMessageRole, removeMessage, responseSlotId, upsertMessage, type Message } from '@/lib/messages';
import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { MessageListControlsProvider, type MessageListControls } from './context';
import { LONG_PRESS_MS } from './longPress';
import { MessageItem } from './MessageItem';
import type { MessageItemProps } from './types';

jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));
jest.mock('@/lib/rooms', () => ({ ...jest.requireActual('@/lib/rooms'), getRoomMember: jest.fn(async () => null) }));

const ME = '11111111-1111-4111-8111-111111111111';
const BOB = '22222222-2222-4222-8222-222222222222';
const ROOM = '33333333-3333-4333-8333-333333333333';
const id = (n: number) => `0190a000-0000-7000-8000-${String(n).padStart(12, '0')}`;

const userMessage = (over: Partial<Message> = {}): Message => ({
  id: id(1),
  role: EMessageRole.User,
  userId: ME,
  userName: 'Alex',
  content: [{ type: 'text', text: 'Can you summarise the launch notes?' }],
  timestamp: '2026-03-02T10:00:00.000Z',
  ...over,
});

// Pointer or touch: the kit reads "(pointer: coarse)".
function usePointer(kind: 'touch' | 'mouse') {
  window.matchMedia = ((query: string) => ({
    matches: kind === 'touch' && query.includes('coarse'),
    media: query,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    addListener: () => undefined,
    removeListener: () => undefined,
  })) as unknown as typeof window.matchMedia;
}

function controlsWith(over: Partial<MessageListControls> = {}): MessageListControls {
  return {
    currentUserId: ME,
    activeAiResponses: new Set(),
    repliesEnabled: true,
    regenerateMessage: jest.fn(),
    cancelMessage: jest.fn(),
    editMessage: jest.fn(),
    openThread: jest.fn(),
    ...over,
  };
}

function renderRows(rows: Partial<MessageItemProps>[], controls: MessageListControls = controlsWith()) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const utils = render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <MessageListControlsProvider value={controls}>
              {rows.map((row, index) => (
                <MessageItem key={row.message?.id ?? index} message={userMessage()} roomId={ROOM} view="room" writable isMember {...row} />
              ))}
            </MessageListControlsProvider>
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
  return { ...utils, controls };
}

const touchAt = (x: number, y: number) => ({ touches: [{ identifier: 0, pageX: x, pageY: y }], changedTouches: [{ identifier: 0, pageX: x, pageY: y }] });
const liftAt = (x: number, y: number) => ({ touches: [], changedTouches: [{ identifier: 0, pageX: x, pageY: y }] });

beforeAll(() => UserStore.setItem({ id: ME, name: 'Alex' }));
afterEach(() => jest.useRealTimers());

describe('long press on a touch screen', () => {
  beforeEach(() => {
    usePointer('touch');
    jest.useFakeTimers();
  });

  it('opens the actions sheet after 500 ms and swallows the click that ends the press', () => {
    renderRows([{}]);
    const row = screen.getByTestId(`message-row-${id(1)}`);
    fireEvent.touchStart(row, touchAt(10, 10));
    act(() => jest.advanceTimersByTime(LONG_PRESS_MS - 1));
    expect(screen.queryByTestId(`message-sheet-${id(1)}`)).toBeNull();
    act(() => jest.advanceTimersByTime(1));
    expect(screen.getByTestId(`message-sheet-${id(1)}`)).toBeTruthy();
    expect(screen.getByText('More actions')).toBeTruthy();

    // The lift's click would land on whatever lies under the finger: it is swallowed, the next one is not.
    fireEvent.touchEnd(row, liftAt(10, 10));
    const clicked = jest.fn();
    const under = document.createElement('button');
    under.addEventListener('click', clicked);
    document.body.appendChild(under);
    under.click();
    expect(clicked).not.toHaveBeenCalled();
    under.click();
    expect(clicked).toHaveBeenCalledTimes(1);
    under.remove();
  });

  it('is no press when the finger moves (a scroll) or lifts early', () => {
    renderRows([{}]);
    const row = screen.getByTestId(`message-row-${id(1)}`);
    fireEvent.touchStart(row, touchAt(10, 10));
    fireEvent.touchMove(row, touchAt(10, 40));
    act(() => jest.advanceTimersByTime(LONG_PRESS_MS * 2));
    fireEvent.touchStart(row, touchAt(10, 10));
    act(() => jest.advanceTimersByTime(LONG_PRESS_MS - 100));
    fireEvent.touchEnd(row, liftAt(10, 10));
    act(() => jest.advanceTimersByTime(LONG_PRESS_MS));
    expect(screen.queryByTestId(`message-sheet-${id(1)}`)).toBeNull();
    // An early lift is an ordinary tap: its click goes through.
    const clicked = jest.fn();
    document.body.addEventListener('click', clicked);
    document.body.click();
    document.body.removeEventListener('click', clicked);
    expect(clicked).toHaveBeenCalledTimes(1);
  });
});

describe('the actions a row offers', () => {
  beforeEach(() => usePointer('touch'));

  const openSheet = (messageId: string) => fireEvent.click(screen.getByTestId(`message-row-${messageId}`).querySelector('[aria-label="More actions"]')!);
  const entries = (messageId: string) => Array.from(screen.getByTestId(`message-sheet-${messageId}`).querySelectorAll('[role="menuitem"]')).map((e) => e.getAttribute('aria-label'));

  it('my own message: replies, regenerate, edit, bookmark and the copies (delete waits for the room membership); regenerating makes its answer again and closes the sheet', () => {
    const { controls } = renderRows([{}]);
    openSheet(id(1));
    expect(entries(id(1))).toEqual(['Reply', 'Follow replies', 'Regenerate response', 'Edit message', 'Bookmark message', 'Copy message', 'Copy as Markdown', 'Copy link']);
    fireEvent.click(screen.getByLabelText('Regenerate response'));
    expect(controls.regenerateMessage).toHaveBeenCalledWith(id(1));
    expect(screen.queryByTestId(`message-sheet-${id(1)}`)).toBeNull();
  });

  it(`someone else's message with reactions: "View reactions" first, no regenerate or delete; a bookmarked one offers removal`, () => {
    const theirs = userMessage({ id: id(2), userId: BOB, userName: 'Bob', reactions: { '👍': { count: 1, users: [ME] } } });
    renderRows([{ message: theirs, bookmarked: true }]);
    openSheet(id(2));
    expect(entries(id(2))).toEqual(['View reactions', 'Reply', 'Follow replies', 'Edit message', 'Remove bookmark', 'Copy message', 'Copy as Markdown', 'Copy link']);
  });

  it('an answer to my question regenerates my question; a visitor gets only Reply and the copies', () => {
    const answer: Message = { id: id(3), role: EMessageRole.Assistant, userId: CORVESSA_ID, content: [{ type: 'text', text: 'Here is the summary.' }], timestamp: '2026-03-02T10:00:05.000Z', triggeringMessageId: id(1), triggeringUserId: ME, threadRootId: id(1) };
    const { controls, unmount } = renderRows([{ message: answer }]);
    openSheet(id(3));
    fireEvent.click(screen.getByLabelText('Regenerate response'));
    expect(controls.regenerateMessage).toHaveBeenCalledWith(id(1));
    unmount();
    renderRows([{ message: answer, isMember: false }]);
    openSheet(id(3));
    expect(entries(id(3))).toEqual(['Reply', 'Copy message', 'Copy as Markdown', 'Copy link']);
  });
});

describe('Stop on an answer in progress', () => {
  beforeEach(() => usePointer('mouse'));
  const slot = (over: Partial<Message> = {}): Message => ({
    id: responseSlotId(id(1)),
    role: EMessageRole.Assistant,
    category: EMessageCategory.Response,
    isEphemeral: true,
    threadRootId: id(1),
    triggeringMessageId: id(1),
    content: [],
    timestamp: '2026-03-02T10:00:02.000Z',
    ...over,
  });

  it.each<[string, Partial<Message>, Partial<MessageListControls>, boolean]>([
    ['offered while the answer is in progress', {}, { activeAiResponses: new Set([id(1)]) }, true],
    ['not once the answer is no longer in progress', {}, {}, false],
    ['never for an answer with an agent session', { agentSession: { version: 1, workspaceId: 'w', sessionId: 's', generation: 1, outputCursor: 0, state: 'running' } }, { activeAiResponses: new Set([id(1)]) }, false],
  ])('%s', (_name, over, controls, shown) => {
    renderRows([{ message: slot(over) }], controlsWith(controls));
    expect(!!screen.queryByTestId(`message-stop-${responseSlotId(id(1))}`)).toBe(shown);
  });

  it('cancels the trigger, discarding an answer that has shown nothing yet', () => {
    const controls = controlsWith({ activeAiResponses: new Set([id(1)]) });
    renderRows([{ message: slot() }], controls);
    fireEvent.click(screen.getByTestId(`message-stop-${responseSlotId(id(1))}`));
    expect(controls.cancelMessage).toHaveBeenCalledWith(id(1), true);
  });
});

describe('clamping of long texts', () => {
  // The row measures its text through the layout observer; the test plays the browser's part.
  const observed: Element[] = [];
  let report: ((entries: { target: Element }[]) => void) | undefined;
  beforeAll(() => {
    (window as unknown as { ResizeObserver: unknown }).ResizeObserver = class {
      constructor(callback: (entries: { target: Element }[]) => void) {
        report = callback;
      }
      observe(node: Element) {
        observed.push(node);
      }
      unobserve() {}
      disconnect() {}
    };
  });
  beforeEach(() => usePointer('mouse'));

  async function layOut(height: number) {
    const content = screen.getByTestId(`message-clamp-${id(1)}-content`);
    Object.defineProperty(content, 'offsetHeight', { configurable: true, value: height });
    await act(async () => {
      report?.([{ target: content }]);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }

  it('a tall text starts collapsed with a fade and toggles between "Show more" and "Show less"', async () => {
    renderRows([{}]);
    await layOut(640);
    expect(screen.getByTestId(`message-clamp-${id(1)}-fade`)).toBeTruthy();
    fireEvent.click(screen.getByText('Show more'));
    expect(screen.queryByTestId(`message-clamp-${id(1)}-fade`)).toBeNull();
    fireEvent.click(screen.getByText('Show less'));
    expect(screen.getByTestId(`message-clamp-${id(1)}-fade`)).toBeTruthy();
  });

  it('a text within the clamp has no toggle', async () => {
    renderRows([{}]);
    await layOut(120);
    expect(screen.queryByText('Show more')).toBeNull();
    expect(screen.queryByTestId(`message-clamp-${id(1)}-fade`)).toBeNull();
  });
});

describe('a question joined to its answer in the room view', () => {
  beforeEach(() => usePointer('mouse'));

  it('draws the line, no summary under the question and the thread less the answer under the answer', () => {
    const root = userMessage({ replyMetadata: { totalReplyCount: 4, firstParticipantIds: [CORVESSA_ID, BOB], uniqueParticipantCount: 2, lastActivityAt: '2026-03-02T10:05:00.000Z' } });
    const answer: Message = { id: id(2), role: EMessageRole.Assistant, userId: CORVESSA_ID, content: [{ type: 'text', text: 'Summary ready.' }], timestamp: '2026-03-02T10:00:30.000Z', threadRootId: id(1), triggeringMessageId: id(1) };
    const rows = [root, answer].map((message, i, all) => ({
      message,
      decorations: getRowDecorations({ message, previous: all[i - 1] ?? null, next: all[i + 1] ?? null, view: 'room', repliesEnabled: true, currentUserId: ME }),
    }));
    renderRows(rows);
    expect(screen.getByTestId(`message-joined-${id(1)}`)).toBeTruthy();
    expect(screen.queryByTestId(`reply-summary-${id(1)}`)).toBeNull();
    expect(screen.getByTestId(`reply-summary-${id(2)}`).textContent).toContain('3 replies');
  });
});

describe('thread activity under a question in the room view', () => {
  beforeEach(() => usePointer('mouse'));
  afterEach(() => removeMessage(ROOM, responseSlotId(id(1))));

  it.each<[string, EMessageCategory, string]>([
    ['a pending status', EMessageCategory.PendingStatus, 'Pending'],
    ['a status', EMessageCategory.Status, 'Thinking'],
    ['a streaming answer', EMessageCategory.Response, 'Replying'],
  ])('%s in the thread (%s) shows its word under the question', (_name, category, text) => {
    upsertMessage(ROOM, responseSlotId(id(1)), { id: responseSlotId(id(1)), role: EMessageRole.Assistant, content: [], timestamp: '2026-03-02T10:00:01.000Z', isEphemeral: true, category, triggeringMessageId: id(1), threadRootId: id(1) });
    const { controls } = renderRows([{}]);
    const activity = screen.getByTestId(`thread-activity-${id(1)}`);
    expect(activity.textContent).toBe(text);
    if (text === 'Replying') {
      fireEvent.click(activity);
      expect(controls.openThread).toHaveBeenCalledWith(id(1));
    }
  });

  it('shows nothing without a slot, nor in a thread view', () => {
    const { unmount } = renderRows([{}]);
    expect(screen.queryByTestId(`thread-activity-${id(1)}`)).toBeNull();
    unmount();
    upsertMessage(ROOM, responseSlotId(id(1)), { id: responseSlotId(id(1)), role: EMessageRole.Assistant, content: [], timestamp: '2026-03-02T10:00:01.000Z', isEphemeral: true, category: EMessageCategory.Status });
    renderRows([{ view: 'thread', threadRootId: id(1) }]);
    expect(screen.queryByTestId(`thread-activity-${id(1)}`)).toBeNull();
  });
});

describe('the hover toolbar', () => {
  beforeEach(() => usePointer('mouse'));

  it('shows while the pointer is over the row or focus is inside it', () => {
    const theirs = userMessage({ id: id(2), userId: BOB, userName: 'Bob' });
    renderRows([{ message: theirs }]);
    const row = screen.getByTestId(`message-row-${id(2)}`);
    expect(screen.queryByTestId(`message-actions-${id(2)}`)).toBeNull();
    fireEvent.pointerEnter(row);
    expect(screen.getByTestId(`message-actions-${id(2)}`)).toBeTruthy();
    fireEvent.pointerLeave(row);
    expect(screen.queryByTestId(`message-actions-${id(2)}`)).toBeNull();

    const profile = screen.getAllByLabelText("View Bob's profile")[0];
    fireEvent.focus(profile);
    const toolbar = screen.getByTestId(`message-actions-${id(2)}`);
    // Moving focus along the row keeps it; leaving the row takes it away.
    fireEvent.blur(profile, { relatedTarget: toolbar.querySelector('[role="button"], button') });
    expect(screen.getByTestId(`message-actions-${id(2)}`)).toBeTruthy();
    fireEvent.blur(profile, { relatedTarget: document.body });
    expect(screen.queryByTestId(`message-actions-${id(2)}`)).toBeNull();
  });

  it('offers "Add reaction" on the toolbar only while the message has no reactions; then the reactions row holds it', () => {
    const bare = userMessage({ id: id(2), userId: BOB, userName: 'Bob' });
    const reacted = userMessage({ id: id(4), userId: BOB, userName: 'Bob', reactions: { '🔥': { count: 1, users: [BOB] } } });
    renderRows([{ message: bare }, { message: reacted }]);
    fireEvent.pointerEnter(screen.getByTestId(`message-row-${id(2)}`));
    const toolbar = screen.getByTestId(`message-actions-${id(2)}`);
    expect(toolbar.querySelector('[data-testid="message-action-add-reaction"]')).not.toBeNull();
    // Reply first (UserMain), then the agent-facing copy (AIMain), then More.
    expect(Array.from(toolbar.querySelectorAll('[data-testid^="message-action-"]')).map((e) => e.getAttribute('data-testid'))).toEqual([
      'message-action-add-reaction',
      'message-action-reply',
      'message-action-copy-message',
      'message-action-more',
    ]);
    expect(screen.queryByTestId(`reactions-add-${id(2)}`)).toBeNull();

    fireEvent.pointerEnter(screen.getByTestId(`message-row-${id(4)}`));
    expect(screen.getByTestId(`message-actions-${id(4)}`).querySelector('[data-testid="message-action-add-reaction"]')).toBeNull();
    expect(screen.getByTestId(`reactions-add-${id(4)}`)).toBeTruthy();
  });

  it('a row with an action bar shows it without a hover: Add reaction, Copy message, Copy link, Follow replies, More', () => {
    const theirs = userMessage({ id: id(2), userId: BOB, userName: 'Bob' });
    renderRows([{ message: theirs, withActionBar: true }]);
    const bar = screen.getByTestId(`message-action-bar-${id(2)}`);
    expect(Array.from(bar.querySelectorAll('[data-testid^="message-action-"]')).map((e) => e.getAttribute('data-testid'))).toEqual([
      'message-action-add-reaction',
      'message-action-copy-message',
      'message-action-copy-link',
      'message-action-follow-replies',
      'message-action-more',
    ]);
    fireEvent.pointerEnter(screen.getByTestId(`message-row-${id(2)}`));
    expect(screen.queryByTestId(`message-actions-${id(2)}`)).toBeNull();
  });

  it('stays for a pointer still over the row when focus leaves it (an action moved focus to the composer)', () => {
    const theirs = userMessage({ id: id(2), userId: BOB, userName: 'Bob' });
    renderRows([{ message: theirs }]);
    const row = screen.getByTestId(`message-row-${id(2)}`);
    fireEvent.pointerEnter(row);
    const profile = screen.getAllByLabelText("View Bob's profile")[0];
    fireEvent.focus(profile);
    fireEvent.blur(profile, { relatedTarget: document.body });
    expect(screen.getByTestId(`message-actions-${id(2)}`)).toBeTruthy();
  });
});

describe('the time line', () => {
  it.each([
    ['a message', {}, /^Monday, March 2nd, 2026 \d+:00 [AP]M$/],
    ['an edited message', { editedAt: '2026-03-03T09:30:00.000Z' }, /^Monday, March 2nd, 2026 \d+:00 [AP]M\nEdited Tuesday, March 3rd, 2026 \d+:30 [AP]M$/],
  ])('%s: its tooltip gives the full date when the time is hovered', (_name, over, full) => {
    renderRows([{ message: userMessage(over) }]);
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => void fireEvent.pointerOver(screen.getByTestId(`message-time-${id(1)}`).firstChild as Element));
    expect(screen.getByRole('tooltip').textContent).toMatch(full);
  });
});
