import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { SafeAreaProvider } from 'react-native-safe-area-context';

import { MessageInputContextProvider, useMessageInputContext } from '@/components/Composer';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { clearAllTypingUsers, recordTypingStarted } from '@/lib/chat';
import { t } from '@/lib/i18n';
import type { Reactions } from '@/lib/messages';
import { RoomQueryKeys } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { ComposerFrame, composerFrameState } from './ComposerFrame';
import { QuickReactionBar, ReactionsRow, ReactionsView } from './reactions';
import { recordEmojiUse } from '@/lib/emoji';
import { TypingLine, typingLabel } from './TypingLine';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));
jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));

const ROOM = 'room-1';
const ME = '00000000-0000-4000-8000-0000000000aa';
const ALICE = '00000000-0000-4000-8000-0000000000a1';
let calls: { path: string; method: string; body: unknown }[];
let meta: Record<string, unknown>;

beforeEach(() => {
  calls = [];
  meta = { id: ROOM, name: 'design', is_member: true, can_join: true };
  UserStore.setItem({ id: ME, name: 'Me' });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit) => {
    const path = new URL(input).pathname;
    const body = init.body ? JSON.parse(String(init.body)) : undefined;
    calls.push({ path, method: String(init.method ?? 'GET'), body });
    let json: unknown = {};
    if (path.endsWith('/meta')) json = { meta };
    else if (path.endsWith('/members/by-ids')) json = { members: { [ME]: { user_id: ME, name: 'Me' }, [ALICE]: { user_id: ALICE, name: 'Alice' } } };
    else if (path.endsWith('/reactions')) json = { reactions: {}, timestamp: '2024-07-01T10:00:00Z' };
    else if (path.endsWith('/users/me/workspaces')) json = { workspaces: [] };
    return { status: 200, ok: true, text: async () => JSON.stringify(json) };
  });
});

beforeAll(installMatchMedia);
afterEach(() => clearAllTypingUsers());

function tree(node: React.ReactNode, client: QueryClient) {
  return (
    <QueryClientProvider client={client}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
            <PortalProvider>
              <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
                <MessageInputContextProvider draftScope={ROOM}>{node}</MessageInputContextProvider>
              </OverlayHostProvider>
            </PortalProvider>
          </SafeAreaProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>
  );
}

function wrap(node: React.ReactNode, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  const result = render(tree(node, client));
  return { client, ...result, rerender: (next: React.ReactNode) => result.rerender(tree(next, client)) };
}

describe('the typing line', () => {
  it.each([
    [[], 'Typing'],
    [[{ userName: 'Alice' }], 'Alice is typing'],
    [[{ userName: 'Alice' }, { userName: 'Bob' }], 'Alice and Bob are typing'],
    [[{ userName: 'Alice' }, { userName: 'Bob' }, { userName: 'Carol' }], 'Multiple users are typing'],
  ])('reads %j as "%s"', (typers, label) => {
    expect(typingLabel(typers, t)).toBe(label);
  });

  it('shows the typers of its own room only', () => {
    wrap(<TypingLine roomId={ROOM} />);
    expect(screen.queryByTestId('typing-line-text')).toBeNull();
    act(() => {
      recordTypingStarted({ userId: 'a-1', userName: 'Alice', channelId: ROOM }, 'me');
      recordTypingStarted({ userId: 'b-1', userName: 'Bob', channelId: 'elsewhere' }, 'me');
    });
    expect(screen.getByTestId('typing-line-text').textContent).toBe('Alice is typing');
  });
});

describe('the composer frame', () => {
  it.each([
    [{ isWorkspaceBlocked: true, isMember: false, writable: false }, 'blocked'],
    [{ isMember: false }, 'join'],
    [{ isMember: undefined, writable: false }, 'readOnly'],
    [{ isMember: true }, 'composer'],
    [{ isMember: undefined }, 'composer'],
  ] as const)('%j stands for %s', (input, state) => {
    expect(composerFrameState(input)).toBe(state);
  });

  const frame = () => <ComposerFrame roomId={ROOM} isConnected handleSendMessage={() => ({ admitted: true, composerDisposition: 'reset' })} />;

  it('shows the blocked caption in place of the composer', () => {
    wrap(<ComposerFrame roomId={ROOM} isWorkspaceBlocked isConnected handleSendMessage={() => ({ admitted: false, reason: 'no-target' })} />);
    expect(screen.getByText('You have been blocked from posting in this team.')).toBeTruthy();
  });

  it('offers to join a room the user is not in, and joins it', async () => {
    meta = { ...meta, is_member: false };
    const { client } = wrap(frame());
    const join = await screen.findByTestId('composer-join');
    expect(screen.getByText('You are not a member of design.')).toBeTruthy();
    meta = { ...meta, is_member: true };
    fireEvent.click(join);
    await waitFor(() => expect(calls.some((call) => call.method === 'POST' && call.path === `/api/v1/channels/${ROOM}/join`)).toBe(true));
    await waitFor(() => expect((client.getQueryData(RoomQueryKeys.meta(ROOM)) as { isMember?: boolean })?.isMember).toBe(true));
  });

  it("takes the room's default model for the composer once the room's settings arrive", async () => {
    meta = { ...meta, channel_settings: { agent_settings: { default_agent: 'model-room' } } };
    let model = '';
    const Probe = () => {
      model = useMessageInputContext().selectedModel;
      return null;
    };
    wrap(
      <>
        {frame()}
        <Probe />
      </>,
    );
    await waitFor(() => expect(model).toBe('model-room'));
  });

  it("keeps a model the draft chose before the room's settings arrived", async () => {
    meta = { ...meta, channel_settings: { agent_settings: { default_agent: 'model-room' } } };
    let model = '';
    const Probe = () => {
      const context = useMessageInputContext();
      model = context.selectedModel;
      const { setSelectedModel } = context;
      React.useEffect(() => setSelectedModel('model-draft'), [setSelectedModel]);
      return null;
    };
    const { client } = wrap(
      <>
        {frame()}
        <Probe />
      </>,
    );
    await waitFor(() => expect(client.getQueryData(RoomQueryKeys.meta(ROOM))).toBeTruthy());
    await screen.findByTestId('composer-input');
    expect(model).toBe('model-draft');
  });

  it('has no join button where the room does not allow joining', async () => {
    meta = { ...meta, is_member: false, can_join: false };
    wrap(frame());
    await screen.findByText('Ask a member to add you to take part.');
    expect(screen.queryByTestId('composer-join')).toBeNull();
  });
});

describe('the reactions row', () => {
  const message = {
    id: '0190b7e2-1c3a-7abc-8def-000000000001',
    reactions: { '🎉': { count: 1, users: [ALICE] }, '👍': { count: 2, users: [ALICE, ME] } },
  };

  it('draws the chips most reacted first, marks the user\'s own and toggles it off', async () => {
    wrap(<ReactionsRow message={message} roomId={ROOM} />);
    const chips = screen.getAllByTestId(/^reaction-chip-/);
    expect(chips.map((chip) => chip.textContent)).toEqual(['👍2', '🎉1']);
    expect(chips[0].getAttribute('aria-pressed')).toBe('true');
    expect(chips[1].getAttribute('aria-pressed')).toBe('false');
    await waitFor(() => expect(screen.getByTestId('reaction-chip-👍').getAttribute('aria-label')).toBe('👍 Alice, Me'));
    fireEvent.click(screen.getByTestId('reaction-chip-👍'));
    await waitFor(() => expect(calls.find((call) => call.path.endsWith('/reactions'))?.body).toEqual({ emoji: '👍', action: 'remove' }));
  });

  it('draws nothing without reactions', () => {
    wrap(<ReactionsRow message={{ id: 'm', reactions: {} }} roomId={ROOM} />);
    expect(screen.queryByTestId(/^reactions-row-/)).toBeNull();
  });

  it('opens the reactions view at the chosen emoji and switches to all', async () => {
    wrap(<ReactionsView message={message} roomId={ROOM} isOpen initialEmoji="🎉" onClose={() => {}} />);
    expect(screen.getByTestId('reactions-tab-🎉').getAttribute('aria-selected')).toBe('true');
    expect(screen.getAllByTestId(/^reactions-user-/).map((row) => row.getAttribute('data-testid'))).toEqual([`reactions-user-${ALICE}`]);
    fireEvent.click(screen.getByTestId('reactions-tab-all'));
    expect(screen.getAllByTestId(/^reactions-user-/)).toHaveLength(2);
    await screen.findByText('Alice');
  });

  it('falls back to "all" when the tab it was opened at has no reactions left', () => {
    const view = (reactions: Reactions) => <ReactionsView message={{ ...message, reactions }} roomId={ROOM} isOpen initialEmoji="🎉" onClose={() => {}} />;
    const { rerender } = wrap(view(message.reactions));
    expect(screen.getByTestId('reactions-tab-🎉').getAttribute('aria-selected')).toBe('true');
    rerender(view({ '👍': message.reactions['👍'] }));
    expect(screen.queryByTestId('reactions-tab-🎉')).toBeNull();
    expect(screen.getByTestId('reactions-tab-all').getAttribute('aria-selected')).toBe('true');
  });

  it('quick reactions start with the recent emoji of this workspace, customs skipped, then the common ones', async () => {
    meta = { ...meta, workspace_id: 'ws-1' };
    for (const emoji of ['🎉', ':parrot:', '👀']) recordEmojiUse(ME, 'ws-1', emoji);
    wrap(<QuickReactionBar message={message} roomId={ROOM} />);
    const shown = () => Array.from(screen.getByTestId(`quick-reactions-${message.id}`).querySelectorAll('[data-testid^="quick-reaction-"]')).map((e) => e.getAttribute('data-testid')?.slice('quick-reaction-'.length));
    await waitFor(() => expect(shown()).toEqual(['👀', '🎉', '👍', '❤️', '😂', '😮', '😢']));
  });

  it('quick reactions add an emoji the user has not given and take back one they have', async () => {
    const { client } = wrap(<QuickReactionBar message={message} roomId={ROOM} />);
    expect(screen.getByTestId('quick-reaction-👍').getAttribute('aria-pressed')).toBe('true');
    await waitFor(() => expect(client.getQueryData(RoomQueryKeys.meta(ROOM))).toBeDefined());
    const reactions = () => calls.filter((call) => call.path.endsWith('/reactions')).map((call) => call.body);
    fireEvent.click(screen.getByTestId('quick-reaction-❤️'));
    await waitFor(() => expect(reactions()).toEqual([{ emoji: '❤️', action: 'add' }]));
    fireEvent.click(screen.getByTestId('quick-reaction-👍'));
    await waitFor(() => expect(reactions()).toEqual([{ emoji: '❤️', action: 'add' }, { emoji: '👍', action: 'remove' }]));
  });
});
