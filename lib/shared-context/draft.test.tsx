import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { FetchError } from '@/lib/api';

import { contextSaveErrorText, factsEditBody, factsUnchanged, MAX_EDITED_FACTS, SharedContextQueryKeys, useContextDraft, type ContextFact } from './index';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

type Handler = (body: any) => { status: number; body: unknown } | Promise<{ status: number; body: unknown }>;
let routes: Map<string, Handler>;
let sent: { method: string; path: string; body: any }[];

beforeEach(() => {
  routes = new Map();
  sent = [];
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit = {}) => {
    const url = new URL(input);
    const method = (init.method ?? 'GET').toUpperCase();
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
    sent.push({ method, path: url.pathname, body });
    const handler = routes.get(`${method} ${url.pathname}`);
    const reply = handler ? await handler(body) : { status: 404, body: {} };
    return { status: reply.status, ok: reply.status < 300, text: async () => JSON.stringify(reply.body) };
  });
});

function wrapper(client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  return function Wrapper({ children }: { children: React.ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

const FACTS = '/api/v1/channels/room-1/context/facts';
const fact = (id: string, text: string): ContextFact => ({ id, text });
const facts = (revision: number, list: ContextFact[]) => ({ status: 200, body: { facts: list, revision } });
const writes = () => sent.filter((r) => r.method !== 'GET');

describe('facts edit body', () => {
  const base = [fact('f1', 'Deploys go out on Tuesdays'), fact('f2', 'Staging is eu-west')];
  it.each([
    ['the same facts', [{ id: 'f1', text: 'Deploys go out on Tuesdays' }, { id: 'f2', text: 'Staging is eu-west' }], true],
    ['only blanks around the text', [{ id: 'f1', text: '  Deploys go out on Tuesdays ' }, { id: 'f2', text: 'Staging is eu-west\n' }], true],
    ['an empty new fact', [...base, { text: '   ' }], true],
    ['a fact emptied', [{ id: 'f1', text: ' ' }, base[1]], false],
    ['a new fact', [...base, { text: 'Release notes in English' }], false],
    ['the order changed', [base[1], base[0]], false],
    ['a text changed', [base[0], { id: 'f2', text: 'Staging is us-east' }], false],
  ])('%s', (_name, drafts, unchanged) => {
    expect(factsUnchanged(base, drafts)).toBe(unchanged);
  });

  it('sends kept facts by id and text, new ones with their subject, trimmed, empty ones dropped', () => {
    expect(factsEditBody([{ id: 'f1', text: ' A ', subject: 'ignored' }, { text: ' B ', subject: ' team ' }, { text: 'C', subject: ' ' }, { text: '  ' }])).toEqual([
      { id: 'f1', text: 'A' },
      { text: 'B', subject: 'team' },
      { text: 'C' },
    ]);
  });
});

describe('save error texts', () => {
  it.each([
    ['a refused write while offline', new FetchError('You are offline.', { code: 'connectivity_refused' }), 'You are offline.'],
    ['403', new FetchError('Forbidden', { statusCode: 403, body: { error: 'Owners only' } }), 'You don’t have permission to change this.'],
    ['the service’s reason', new FetchError('Bad', { statusCode: 422, body: { detail: 'Facts must be short.' } }), 'Facts must be short.'],
    ['a server failure', new FetchError('Oops', { statusCode: 500, body: { error: 'boom' } }), 'Couldn’t save. Try again.'],
    ['a network failure', new FetchError('Network', { isNetworkError: true }), 'Couldn’t save. Try again.'],
  ])('%s', (_name, error, text) => {
    expect(contextSaveErrorText(error)).toBe(text);
  });
});

describe('room facts draft', () => {
  const target = { scope: 'room', roomId: 'room-1', kind: 'facts' } as const;

  it('sends nothing when the facts did not change', async () => {
    routes.set(`GET ${FACTS}`, () => facts(1, [fact('f1', 'Deploys go out on Tuesdays')]));
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.record?.revision).toBe(1));
    act(() => result.current.updateFact(0, 'Deploys go out on Tuesdays  '));
    act(() => void result.current.addFact(''));
    expect(result.current.changed).toBe(false);
    let outcome: string | undefined;
    await act(async () => {
      outcome = await result.current.save();
    });
    expect(outcome).toBe('unchanged');
    expect(writes()).toEqual([]);
  });

  it('refuses a fact past the most an edit may hold', async () => {
    const full = Array.from({ length: MAX_EDITED_FACTS - 1 }, (_, i) => fact(`f${i}`, `Fact ${i}`));
    routes.set(`GET ${FACTS}`, () => facts(1, full));
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.value).toHaveLength(MAX_EDITED_FACTS - 1));
    let added: boolean | undefined;
    act(() => {
      added = result.current.addFact('The 64th');
    });
    expect(added).toBe(true);
    expect(result.current.canAddFact).toBe(false);
    act(() => {
      added = result.current.addFact('The 65th');
    });
    expect(added).toBe(false);
    expect(result.current.value).toHaveLength(MAX_EDITED_FACTS);
    expect(result.current.value[MAX_EDITED_FACTS - 1].text).toBe('The 64th');
  });

  it('saves against the revision it started from and keeps the reply', async () => {
    routes.set(`GET ${FACTS}`, () => facts(4, [fact('f1', 'Old')]));
    routes.set(`PUT ${FACTS}`, (body) => facts(5, [fact('f1', body.facts[0].text)]));
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.record?.revision).toBe(4));
    act(() => result.current.updateFact(0, ' New '));
    await act(() => result.current.save());
    expect(writes()).toEqual([{ method: 'PUT', path: FACTS, body: { facts: [{ id: 'f1', text: 'New' }], revision: 4 } }]);
    expect(result.current.record).toEqual({ value: [{ id: 'f1', text: 'New', subject: undefined }], revision: 5 });
    expect(result.current.touched).toBe(false);
    expect(result.current.notice).toBeNull();
  });

  it('keeps a newer cached revision that arrived while the save was in flight', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    routes.set(`GET ${FACTS}`, () => facts(1, [fact('f1', 'Old')]));
    routes.set(`PUT ${FACTS}`, () => {
      // A refresh brought revision 3 (another person's later save) before this reply of revision 2 landed.
      client.setQueryData(SharedContextQueryKeys.roomFacts('room-1'), { facts: [fact('f1', 'Later')], revision: 3 });
      return facts(2, [fact('f1', 'Mine')]);
    });
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper(client) });
    await waitFor(() => expect(result.current.record?.revision).toBe(1));
    act(() => result.current.updateFact(0, 'Mine'));
    await act(() => result.current.save());
    expect(result.current.record?.revision).toBe(3);
    expect(result.current.value[0].text).toBe('Later');
  });

  it('on a conflict shows the newer facts once they arrive, and "Restore my edit" brings the rejected text back', async () => {
    routes.set(`GET ${FACTS}`, () => facts(1, [fact('f1', 'Mine')]));
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.record?.revision).toBe(1));

    // Someone else saved revision 2; the refetch that the conflict starts is held back until released.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    routes.set(`PUT ${FACTS}`, () => ({ status: 409, body: { error: 'stale revision' } }));
    routes.set(`GET ${FACTS}`, async () => {
      await held;
      return facts(2, [fact('f1', 'Theirs')]);
    });
    act(() => result.current.updateFact(0, 'My edit'));
    let saving!: Promise<unknown>;
    act(() => {
      saving = result.current.save();
    });
    await waitFor(() => expect(sent.filter((r) => r.method === 'GET')).toHaveLength(2));
    expect(result.current.notice).toBeNull();
    expect(result.current.value[0].text).toBe('My edit');

    await act(async () => {
      release();
      await saving;
    });
    expect(result.current.notice).toBe('reloaded');
    expect(result.current.noticeText).toMatch(/^Your edit wasn’t saved because this changed since you opened it. The latest version is shown./);
    expect(result.current.value[0].text).toBe('Theirs');

    routes.set(`PUT ${FACTS}`, (body) => facts(3, [fact('f1', body.facts[0].text)]));
    act(() => result.current.restore());
    expect(result.current.notice).toBeNull();
    expect(result.current.value[0].text).toBe('My edit');
    await act(() => result.current.save());
    expect(writes().map((w) => w.body)).toEqual([
      { facts: [{ id: 'f1', text: 'My edit' }], revision: 1 },
      { facts: [{ id: 'f1', text: 'My edit' }], revision: 2 },
    ]);
    expect(result.current.record?.revision).toBe(3);
  });

  it('keeps the edit and asks to save again when no newer version could be loaded', async () => {
    routes.set(`GET ${FACTS}`, () => facts(1, [fact('f1', 'Mine')]));
    routes.set(`PUT ${FACTS}`, () => ({ status: 409, body: {} }));
    const { result } = renderHook(() => useContextDraft(target), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.record?.revision).toBe(1));
    routes.set(`GET ${FACTS}`, () => ({ status: 503, body: {} }));
    act(() => result.current.updateFact(0, 'My edit'));
    await act(() => result.current.save());
    expect(result.current.notice).toBe('unloaded');
    expect(result.current.noticeText).toBe(
      'Your edit wasn’t saved because this changed since you opened it, and the latest version couldn’t be loaded. Try saving again.',
    );
    expect(result.current.canRestore).toBe(false);
    expect(result.current.value[0].text).toBe('My edit');
  });
});

describe('personal instructions draft', () => {
  const ME = '/api/v1/workspaces/ws-1/context/me';
  const personal = (revision: number, text: string) => ({
    status: 200,
    body: { instructions: { text, revision }, private_facts: { facts: [], revision: 1 }, shared_facts: { facts: [], revision: 1 }, memory: { nodes: [] } },
  });

  it('sends the trimmed text against the revision it started from', async () => {
    routes.set(`GET ${ME}`, () => personal(7, 'Answer briefly'));
    const { result } = renderHook(() => useContextDraft({ scope: 'personal', workspaceId: 'ws-1', kind: 'instructions' }), { wrapper: wrapper() });
    await waitFor(() => expect(result.current.record?.revision).toBe(7));
    act(() => result.current.setValue('  Answer in German  '));
    routes.set(`PUT ${ME}/instructions`, () => ({ status: 200, body: { text: 'Answer in German', revision: 8 } }));
    await act(() => result.current.save());
    expect(writes()).toEqual([{ method: 'PUT', path: `${ME}/instructions`, body: { text: 'Answer in German', revision: 7 } }]);
    expect(result.current.record).toEqual({ value: 'Answer in German', revision: 8 });
  });
});
