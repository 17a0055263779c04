import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React, { useEffect, useState } from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { MessageInputContextProvider, useMessageInputContext } from '@/components/Composer';
import { EMessageRole, type Message } from '@/lib/messages';
import { lightTheme } from '@/lib/theme';

import { MessageDialogsProvider, useMessageDialogs, type RichEditRequest } from './MessageDialogsProvider';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));

const ME = '11111111-1111-4111-8111-111111111111';
const BOB = '22222222-2222-4222-8222-222222222222';
const ROOM = '33333333-3333-4333-8333-333333333333';
const MSG = '0190a000-0000-7000-8000-000000000001';

const message = (over: Partial<Message> = {}): Message => ({
  id: MSG,
  role: EMessageRole.User,
  userId: ME,
  content: [{ type: 'text', text: 'Launch on the 2nd' }],
  timestamp: '2026-03-02T10:00:00.000Z',
  ...over,
});

interface Call {
  method: string;
  path: string;
  resolve(status: number, body?: unknown): void;
}
let calls: Call[] = [];

beforeEach(() => {
  calls = [];
  (globalThis as { fetch: unknown }).fetch = jest.fn(
    (input: string, init: RequestInit = {}) =>
      new Promise((resolve) => {
        calls.push({
          method: String(init.method ?? 'GET'),
          path: new URL(input).pathname,
          resolve: (status, body = {}) => resolve({ status, ok: status < 400, text: async () => JSON.stringify(body) }),
        });
      }),
  );
});

async function answer(pathPart: string, status: number, body?: unknown) {
  await waitFor(() => expect(calls.some((c) => c.path.includes(pathPart))).toBe(true));
  const call = calls.find((c) => c.path.includes(pathPart))!;
  calls = calls.filter((c) => c !== call);
  await act(async () => call.resolve(status, body));
  return call;
}

type Api = ReturnType<typeof useMessageDialogs>;
const handles: { dialogs?: Api; setScope?: (scope: string) => void } = {};
const dialogs = {
  startEdit: (m: Message) => handles.dialogs!.startEdit(m),
  openDeleteDialog: (m: Message) => handles.dialogs!.openDeleteDialog(m),
};
const setScope = (scope: string) => handles.setScope!(scope);

function Probe() {
  const api = useMessageDialogs();
  useEffect(() => {
    handles.dialogs = api;
  }, [api]);
  const { editingMessage } = useMessageInputContext();
  return <span data-testid="editing">{editingMessage?.id ?? 'none'}</span>;
}

function Harness({ startRichEdit, onDeleted, allowRichText = false }: { startRichEdit?: (r: RichEditRequest) => boolean; onDeleted?: (id: string) => void; allowRichText?: boolean }) {
  const [scope, set] = useState(ROOM);
  useEffect(() => {
    handles.setScope = set;
  }, []);
  return (
    <MessageInputContextProvider draftScope={scope} allowRichText={allowRichText}>
      <MessageDialogsProvider roomId={ROOM} currentUserId={ME} startRichEdit={startRichEdit} onDeleted={onDeleted}>
        <Probe />
      </MessageDialogsProvider>
    </MessageInputContextProvider>
  );
}

function renderDialogs(props: React.ComponentProps<typeof Harness> = {}) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <QueryClientProvider client={client}>
            <Harness {...props} />
          </QueryClientProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
}

const editing = () => screen.getByTestId('editing').textContent;

describe('the edit check', () => {
  it('lets the author edit in the composer without asking the service', async () => {
    renderDialogs();
    act(() => dialogs.startEdit(message()));
    await waitFor(() => expect(editing()).toBe(MSG));
    expect(calls).toHaveLength(0);
  });

  it.each([
    ['allowed by the service', 200, { can_edit: true, can_delete: false }, null],
    ['refused by the service', 200, { can_edit: false, can_delete: true }, 'No Permission To Edit'],
    ['the check itself failing', 500, { error: 'down' }, 'Unable to verify permissions.'],
  ])("another person's message, %s", async (_name, status, body, notice) => {
    renderDialogs();
    act(() => dialogs.startEdit(message({ userId: BOB })));
    const call = await answer('/permissions', status, body);
    expect(call.path).toBe(`/api/v1/messages/${ROOM}/messages/${MSG}/permissions`);
    if (notice) {
      await screen.findByText(notice);
      expect(screen.getByText('Edit message')).toBeTruthy();
      expect(editing()).toBe('none');
      fireEvent.click(screen.getByTestId('edit-permission-close'));
      await waitFor(() => expect(screen.queryByTestId('edit-permission-notice')).toBeNull());
    } else {
      await waitFor(() => expect(editing()).toBe(MSG));
    }
  });

  it('asks once for a minute: a second edit of the same message uses the answer it has', async () => {
    renderDialogs();
    act(() => dialogs.startEdit(message({ userId: BOB })));
    await answer('/permissions', 200, { can_edit: false });
    await screen.findByText('No Permission To Edit');
    fireEvent.click(screen.getByTestId('edit-permission-close'));
    act(() => dialogs.startEdit(message({ userId: BOB })));
    await screen.findByText('No Permission To Edit');
    expect(calls).toHaveLength(0);
  });

  it('drops an answer that arrives after the composer moved to another draft', async () => {
    renderDialogs();
    act(() => dialogs.startEdit(message({ userId: BOB })));
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => setScope('other-room'));
    await answer('/permissions', 200, { can_edit: false });
    await act(async () => undefined);
    expect(screen.queryByTestId('edit-permission-notice')).toBeNull();
    expect(editing()).toBe('none');
  });

  it('starts a rich edit session where the view holds one, and the composer stays as it was', async () => {
    const rich = jest.fn((_request: RichEditRequest) => true);
    renderDialogs({ startRichEdit: rich, allowRichText: true });
    act(() => dialogs.startEdit(message()));
    await waitFor(() => expect(rich).toHaveBeenCalledTimes(1));
    expect(rich.mock.calls[0][0]).toMatchObject({ scope: ROOM, message: { id: MSG } });
    expect(rich.mock.calls[0][0].requestKey).toEqual(expect.any(String));
    expect(editing()).toBe('none');
  });
});

describe('the delete dialog', () => {
  const task = (state: string) =>
    message({ role: EMessageRole.Assistant, userId: 'agent', agentSession: { version: 1, workspaceId: 'ws', sessionId: 'sess', state } as Message['agentSession'] });

  it('stops a task that is still working before deleting it, then removes it from the list', async () => {
    const onDeleted = jest.fn();
    renderDialogs({ onDeleted });
    act(() => dialogs.openDeleteDialog(task('running')));
    await answer('/permissions', 200, { can_delete: true });
    await screen.findByText('Delete this task and its response? Any remaining work will be stopped.');
    expect(screen.getByText('Delete task')).toBeTruthy();
    fireEvent.click(screen.getByTestId('delete-message-confirm'));
    const stop = await answer('/agent-sessions/sess/commands', 200, { version: 1, sessionId: 'sess', workspaceId: 'ws', state: 'stopped' });
    expect(stop.method).toBe('POST');
    // Deleting: the dialog cannot be dismissed until the service answers.
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByTestId('delete-message-dialog')).toBeTruthy();
    const del = await answer('/delete', 200);
    expect(del.method).toBe('DELETE');
    await waitFor(() => expect(screen.queryByTestId('delete-message-dialog')).toBeNull());
    expect(onDeleted).toHaveBeenCalledWith(MSG);
  });

  it.each([
    ['the service’s reason', 409, { error: 'This message is locked.' }, 'This message is locked.'],
    ['the fallback without one', 409, { error: '' }, 'The task could not be deleted. Please retry.'],
    ['the fallback for a server fault', 500, { error: 'Traceback (most recent call last)' }, 'The task could not be deleted. Please retry.'],
  ])('keeps the dialog open with %s when the delete fails', async (_name, status, body, shown) => {
    const onDeleted = jest.fn();
    renderDialogs({ onDeleted });
    act(() => dialogs.openDeleteDialog(task('completed')));
    await answer('/permissions', 200, { can_delete: true });
    fireEvent.click(await screen.findByTestId('delete-message-confirm'));
    await answer('/delete', status, body);
    expect((await screen.findByTestId('delete-message-error')).textContent).toBe(shown);
    expect(calls.some((c) => c.path.includes('/commands'))).toBe(false);
    expect(onDeleted).not.toHaveBeenCalled();
  });

  it.each([
    ['refused', 200, { can_delete: false }, 'No Permission To Delete'],
    ['unverifiable', 500, {}, 'Failed to check permissions'],
  ])("offers no Delete on another person's message when the check is %s", async (_name, status, body, text) => {
    renderDialogs();
    act(() => dialogs.openDeleteDialog(message({ userId: BOB })));
    expect(await screen.findByText('Checking permissions...')).toBeTruthy();
    await answer('/permissions', status, body);
    await screen.findByText(text);
    expect(screen.queryByTestId('delete-message-confirm')).toBeNull();
  });
});

describe('the feedback dialog', () => {
  const answerMessage = message({ role: EMessageRole.Assistant, userId: 'agent' });

  it('sends a good rating without an issue type, with trimmed details, and thanks the user', async () => {
    renderDialogs();
    act(() => handles.dialogs!.openFeedbackDialog(answerMessage));
    fireEvent.click(await screen.findByTestId('feedback-rating-good'));
    fireEvent.change(screen.getByTestId('feedback-details'), { target: { value: '  Clear and short.  ' } });
    fireEvent.click(screen.getByTestId('feedback-submit'));
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0]).toMatchObject({ method: 'PUT', path: `/api/v1/messages/${ROOM}/${MSG}/feedback` });
    const sent = JSON.parse(String(((globalThis as unknown as { fetch: jest.Mock }).fetch.mock.calls[0][1] as RequestInit).body));
    expect(sent).toEqual({ rating: 'good', details: 'Clear and short.' });
    await answer('/feedback', 200);
    await waitFor(() => expect(screen.queryByTestId('feedback-dialog')).toBeNull());
  });

  it('holds everything while sending, and after a failure says so and lets the user send again', async () => {
    renderDialogs();
    act(() => handles.dialogs!.openFeedbackDialog(answerMessage));
    fireEvent.click(await screen.findByTestId('feedback-rating-bad'));
    expect(screen.getByTestId('feedback-submit').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(screen.getByTestId('feedback-issue-select'));
    fireEvent.click(screen.getByTestId('feedback-issue-memory'));
    fireEvent.click(screen.getByTestId('feedback-submit'));
    fireEvent.click(screen.getByTestId('feedback-submit'));
    await waitFor(() => expect(calls).toHaveLength(1));
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(screen.getByTestId('feedback-rating-good'));
    expect(screen.getByTestId('feedback-dialog')).toBeTruthy();
    expect(screen.getByTestId('feedback-issue-select')).toBeTruthy();

    await answer('/feedback', 500, { error: 'down' });
    expect(await screen.findByText('Could not submit feedback. Please try again.')).toBeTruthy();
    fireEvent.click(screen.getByTestId('feedback-submit'));
    await answer('/feedback', 200);
    await waitFor(() => expect(screen.queryByTestId('feedback-dialog')).toBeNull());
    expect((globalThis as unknown as { fetch: jest.Mock }).fetch).toHaveBeenCalledTimes(2);
  });
});
