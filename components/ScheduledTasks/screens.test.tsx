import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { creationDraft } from './editor/draft';
import TaskEditor from './editor/TaskEditor';
import { TaskPane } from './pane/TaskPane';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test' } }));
const mockRouter = { push: jest.fn(), replace: jest.fn(), setParams: jest.fn(), back: jest.fn(), canGoBack: () => false };
jest.mock('expo-router', () => ({ useRouter: () => mockRouter, useGlobalSearchParams: () => ({}), useLocalSearchParams: () => ({}) }));
jest.mock('@/components/Layout/ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws', name: 'W' } }) }));

type Reply = { status: number; body: unknown };
let replies: Record<string, Reply>;
let requests: { method: string; url: URL; body: unknown }[];

beforeEach(() => {
  jest.spyOn(UserStore, 'getItem').mockReturnValue({ id: 'u-me' } as never);
  replies = {};
  requests = [];
  global.fetch = jest.fn(async (input: string, init?: { method?: string; body?: string }) => {
    const url = new URL(String(input));
    const method = init?.method ?? 'GET';
    requests.push({ method, url, body: init?.body ? JSON.parse(init.body) : undefined });
    const reply = replies[`${method} ${url.pathname}`] ?? { status: 200, body: {} };
    return {
      ok: reply.status < 400,
      status: reply.status,
      headers: new Map([['content-type', 'application/json']]),
      text: async () => JSON.stringify(reply.body),
      json: async () => reply.body,
    };
  }) as never;
});

function renderWith(node: React.ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
}

const BASE = '/api/v1/workspaces/ws/scheduled_tasks';

describe('the task pane', () => {
  it.each([403, 404])('says a task that answers %i is no longer available, and reports it once', async (status) => {
    replies[`GET ${BASE}/gone`] = { status, body: { error: 'Not here', code: 'not_found' } };
    const onGone = jest.fn();
    renderWith(<TaskPane workspaceId="ws" taskId="gone" tab="task" runAt={null} onTab={jest.fn()} onRunAt={jest.fn()} onGone={onGone} />);
    await screen.findByText('This task is no longer available');
    screen.getByText('It was deleted or you no longer have access.');
    await waitFor(() => expect(onGone).toHaveBeenCalledWith('refused'));
    expect(onGone).toHaveBeenCalledTimes(1);
    expect(requests.filter((r) => r.url.pathname === `${BASE}/gone`)).toHaveLength(1);
  });
});

describe('the task editor', () => {
  const initial = () => creationDraft({ now: new Date('2026-03-02T08:00:00Z'), timezone: 'UTC', destination: { channelId: 'c1' } });
  const submit = () => screen.getByTestId('task-editor-submit');
  const disabled = (el: HTMLElement) => el.getAttribute('aria-disabled') === 'true';

  it('allows saving once there is text, and previews the next run from the service', async () => {
    replies[`POST ${BASE}/preview`] = { status: 200, body: { next_runs: ['2026-03-09T09:00:00Z'] } };
    const onSubmit = jest.fn();
    renderWith(<TaskEditor workspaceId="ws" initial={initial()} clientRequestId="req-1" submitLabel="Create" onSubmit={onSubmit} onCancel={jest.fn()} />);
    expect(disabled(submit())).toBe(true);
    fireEvent.change(screen.getByTestId('task-editor-text'), { target: { value: 'Summarise the week' } });
    expect(disabled(submit())).toBe(false);
    await screen.findByTestId('task-editor-next-run', {}, { timeout: 3000 });
    const preview = requests.find((r) => r.url.pathname === `${BASE}/preview`);
    expect(preview?.body).toMatchObject({ schedule: { kind: 'cron', cron: '0 9 * * 1', timezone: 'UTC' }, client_request_id: 'req-1' });
    fireEvent.click(submit());
    expect(onSubmit).toHaveBeenCalledWith(expect.objectContaining({ text: 'Summarise the week' }));
  });

  it('refuses a remote prompt over 16 KiB with the limit text', () => {
    const draft = { ...initial(), remote: { provider: 'codex', machineId: 'm1', root: '/src', checkout: 'root' as const }, text: 'x'.repeat(16385) };
    renderWith(<TaskEditor workspaceId="ws" initial={draft} submitLabel="Save" onSubmit={jest.fn()} onCancel={jest.fn()} />);
    screen.getByText('Remote coding prompts are limited to 16 KiB. Shorten the message before saving.');
    expect(disabled(submit())).toBe(true);
  });
});
