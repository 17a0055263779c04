import { FetchError } from '@/lib/api';

import type { PutDraftBody, ServerDraftSummary } from './api';
import { buildDraftCatalog, deleteDraftEntry, mergeDraftSummaryPages } from './catalog';
import { readDraft, setDraftsBackingForTests, writeDraft } from './localDrafts';
import { normalizeDraftRecord } from './records';

const summary = (channelId: string, revision: number, updatedAt: string | null, over: Partial<ServerDraftSummary> = {}): ServerDraftSummary => ({
  channelId,
  replyRootId: null,
  message: `server ${channelId}`,
  attachments: [],
  revision,
  updatedAt,
  ...over,
});

let map: Record<string, unknown> | undefined;
beforeEach(() => {
  map = undefined;
  setDraftsBackingForTests({ getItem: () => map, setItem: (v) => (map = v) });
});
afterAll(() => setDraftsBackingForTests(null));

test('pages merge per scope keeping the highest revision', () => {
  const merged = mergeDraftSummaryPages([[summary('a', 2, 't1'), summary('b', 1, 't1')], [summary('a', 5, 't0'), summary('a', 3, 't2', { replyRootId: 'r' })]]);
  expect(merged.map((s) => [s.channelId, s.replyRootId, s.revision])).toEqual([
    ['a', null, 5],
    ['b', null, 1],
    ['a', 'r', 3],
  ]);
});

test('entries: local content over the listed one, empty newer local records hide the listed one, newest first, untimed last', () => {
  const entries = buildDraftCatalog(
    [summary('a', 2, '2026-01-02'), summary('b', 4, '2026-01-05'), summary('c', 1, null), summary('d', 1, '2026-01-01')],
    {
      'a:root': normalizeDraftRecord({ message: 'local a', updatedAt: '2026-01-09', serverRevision: 2 }),
      'b:root': normalizeDraftRecord({ message: '', serverRevision: 4, syncState: 'synced' }),
      'e:m1': normalizeDraftRecord({ message: 'only here', updatedAt: '2026-01-03' }),
      'f:root': normalizeDraftRecord({ message: '  ' }),
    },
    (roomId) => (roomId === 'd' ? false : undefined),
  );
  expect(entries.map((e) => [e.scope, e.source, e.message])).toEqual([
    ['a:root', 'both', 'local a'],
    ['e:m1', 'local', 'only here'],
    ['c:root', 'server', 'server c'],
  ]);
});

describe('deleting an entry', () => {
  const entryFor = (listedRevision: number) => buildDraftCatalog([summary('a', listedRevision, 't')], {})[0];

  test.each([
    ['accepted', [{ status: 'accepted', draft: { message: '', attachments: [], revision: 3 } }], 'deleted', [[2, 2]]],
    ['a conflict retried with the service revision', [{ status: 'rejected', code: 'DRAFT_CONFLICT', draft: { message: 'x', attachments: [], revision: 6 } }, { status: 'accepted', draft: { message: '', attachments: [], revision: 7 } }], 'deleted', [[2, 2], [6, 2]]],
    ['a closed generation without content', [{ status: 'rejected', code: 'DRAFT_GENERATION_CLOSED', draft: { message: '', attachments: [], revision: 4 } }], 'deleted', [[2, 2]]],
    ['a closed generation that still holds content', [{ status: 'rejected', code: 'DRAFT_GENERATION_CLOSED', draft: { message: 'new', attachments: [], revision: 4 } }], 'kept', [[2, 2]]],
  ])('%s', async (_name, replies, result, bases) => {
    const calls: PutDraftBody[] = [];
    const answers = [...replies];
    const api = { putDraft: async (_room: string, body: PutDraftBody) => (calls.push(body), answers.shift() as never) };
    expect(await deleteDraftEntry(entryFor(2), api)).toBe(result);
    expect(calls.map((c) => [c.baseRevision, c.generationRevision])).toEqual(bases);
    expect(calls.every((c) => c.operation === 'clear' && c.message === '')).toBe(true);
  });

  test.each([
    [403, 'deleted'],
    [404, 'deleted'],
    [500, 'failed'],
  ])('a %s answer', async (status, result) => {
    const error = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    const api = { putDraft: async () => Promise.reject(new FetchError('x', { statusCode: status })) };
    expect(await deleteDraftEntry(entryFor(2), api)).toBe(result);
    error.mockRestore();
  });

  test('a draft only kept here is cleared without asking the service', async () => {
    writeDraft('z:root', normalizeDraftRecord({ message: 'local only' }));
    const entry = buildDraftCatalog([], { 'z:root': readDraft('z:root')! })[0];
    const api = { putDraft: jest.fn() };
    expect(await deleteDraftEntry(entry, api)).toBe('deleted');
    expect(api.putDraft).not.toHaveBeenCalled();
    expect(readDraft('z:root')).toBeNull();
  });
});
