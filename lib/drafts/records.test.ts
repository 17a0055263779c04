import {
  getDraftContentSignature,
  getDraftSemanticSignature,
  getDraftSendContentSignature,
  mergeDraftRecord,
  normalizeDraftRecord,
  updateDraftRecord,
  writeDraftContent,
} from './records';
import { getDraftScopeKey, getPendingLandingDraftScope, parseDraftScopeKey } from './scope';
import {
  RICH_DRAFT_MAX_LENGTH,
  clearRichTextPocDispatchingMarker,
  getRichTextPocDraft,
  getRichTextPocDraftsSnapshot,
  markRichTextPocDraftDispatching,
  restoreRichTextPocDraftsSnapshot,
  retireRichTextPocDispatchingMarker,
  saveRichTextPocDraft,
  setRichDraftStoreForTests,
} from './richStore';

const file = (path: string, filename = path.split('/').pop()!) => ({ filename, path, type: 'file' });

describe('scope keys', () => {
  test.each([
    ['room', null, 'room:root'],
    ['room', 'm1', 'room:m1'],
    ['room', '', 'room:root'],
  ])('%s / %s -> %s', (room, thread, key) => {
    expect(getDraftScopeKey(room, thread)).toBe(key);
    expect(parseDraftScopeKey(key)).toEqual({ roomId: room, threadRootId: thread || null });
  });

  test('a landing scope has no room', () => {
    expect(getPendingLandingDraftScope('thread')).toBe(':landing:thread');
    expect(parseDraftScopeKey(':landing:thread')).toBeNull();
  });
});

describe('normalizeDraftRecord', () => {
  test.each([
    ['content without a state', { message: 'hi' }, 'pending'],
    ['content synced', { message: 'hi', syncState: 'synced' }, 'synced'],
    ['content in the retired terminal state', { message: 'hi', syncState: 'terminal' }, 'pending'],
    ['content with a retired generation field', { message: 'hi', syncState: 'synced', localGeneration: 3 }, 'pending'],
    ['content with a retired boundary field', { message: 'hi', syncState: 'synced', supersedesBoundaryId: 'b' }, 'pending'],
    ['an attachment only', { message: '', attachments: { '/a': file('/a') }, syncState: 'synced' }, 'synced'],
    ['empty and synced', { message: ' ', syncState: 'synced' }, 'synced'],
    ['empty and pending', { message: '', syncState: 'pending' }, 'pending'],
    ['empty in another state', { message: '', syncState: 'terminal' }, undefined],
    ['empty without a state', { message: '' }, undefined],
  ])('%s -> %s', (_name, raw, state) => {
    expect(normalizeDraftRecord(raw).syncState).toBe(state);
  });

  test('creation types other than the assistant ones are dropped', () => {
    expect(normalizeDraftRecord({ message: 'x', creationType: 'slides' }).creationType).toBe('slides');
    expect(normalizeDraftRecord({ message: 'x', creationType: 'channel' }).creationType).toBeUndefined();
  });
});

describe('signatures', () => {
  test('content ignores attachment order and leading slashes', () => {
    const a = { message: 'm', attachments: { '/x/b': file('/x/b'), '/x/a': file('/x/a') } };
    const b = { message: 'm', attachments: { 'x/a': file('x/a'), 'x/b': file('x/b') } };
    expect(getDraftContentSignature(a)).toBe(getDraftContentSignature(b));
    expect(getDraftContentSignature(a)).toBe(JSON.stringify(['m', [['a', 'x/a', 'file'], ['b', 'x/b', 'file']]]));
  });

  test('semantic adds model and effort', () => {
    const base = normalizeDraftRecord({ message: 'm' });
    expect(getDraftSemanticSignature(base)).not.toBe(getDraftSemanticSignature({ ...base, model: 'x' }));
    expect(getDraftSemanticSignature(base)).toBe(JSON.stringify([getDraftContentSignature(base), null, null]));
  });

  test('sent content: 32 hex digits, trimmed text, distinct sorted paths', () => {
    const sig = getDraftSendContentSignature(' hi ', ['/b', 'a', 'b']);
    expect(sig).toMatch(/^[0-9a-f]{32}$/);
    expect(getDraftSendContentSignature('hi', ['a', '/b'])).toBe(sig);
    expect(getDraftSendContentSignature('hi!', ['a', 'b'])).not.toBe(sig);
    expect(getDraftSendContentSignature('hi', ['a'])).not.toBe(sig);
  });
});

describe('merging changes', () => {
  const synced = normalizeDraftRecord({ message: 'm', syncState: 'synced', serverRevision: 4 });
  test.each([
    ['new text', { message: 'n' }, 'pending'],
    ['a model', { model: 'x' }, 'pending'],
    ['an effort', { reasoningEffort: 'high' }, 'pending'],
    ['the same text', { message: 'm' }, 'synced'],
    ['a revision only', { serverRevision: 5 }, 'synced'],
    ['new text that sets its own state', { message: 'n', syncState: 'synced' as const }, 'synced'],
  ])('%s -> %s', (_name, change, state) => {
    expect(mergeDraftRecord(synced, change).syncState).toBe(state);
  });

  test('updateDraftRecord leaves the old map alone', () => {
    const map = { s: synced };
    const next = updateDraftRecord(map, 's', (r) => ({ message: `${r.message}!` }));
    expect(next.s).toMatchObject({ message: 'm!', syncState: 'pending', serverRevision: 4 });
    expect(map.s.message).toBe('m');
  });

  test('writeDraftContent moves updatedAt only with visible content', () => {
    const now = () => new Date('2026-01-02T03:04:05Z');
    expect(writeDraftContent(synced, { message: 'x', attachments: {} }, now).updatedAt).toBe('2026-01-02T03:04:05.000Z');
    const before = { ...synced, updatedAt: '2020-01-01T00:00:00.000Z' };
    expect(writeDraftContent(before, { message: '  ', attachments: {} }, now).updatedAt).toBe('2020-01-01T00:00:00.000Z');
  });
});

describe('the rich editor store', () => {
  let backing: Record<string, unknown> | undefined;
  let minute = 0;
  let breakReadBack = false;
  beforeEach(() => {
    backing = undefined;
    minute = 0;
    breakReadBack = false;
    setRichDraftStoreForTests(
      {
        getItem: () => (breakReadBack ? { corrupted: true } : backing),
        setItem: (value) => {
          backing = JSON.parse(JSON.stringify(value));
        },
      },
      () => new Date(Date.UTC(2026, 0, 1, 0, minute++)),
    );
  });
  afterAll(() => setRichDraftStoreForTests(null));

  test('a 6th draft evicts the oldest, but never a dispatching one', () => {
    for (const s of ['a', 'b', 'c', 'd', 'e']) expect(saveRichTextPocDraft(s, `text ${s}`)).toBe('saved');
    expect(markRichTextPocDraftDispatching('a', 'att-1', 'text a')).toBe('verified');
    expect(saveRichTextPocDraft('f', 'text f')).toBe('saved');
    expect(Object.keys(getRichTextPocDraftsSnapshot()).sort()).toEqual(['a', 'c', 'd', 'e', 'f']);
  });

  test('when every entry is dispatching a new scope is refused', () => {
    for (const s of ['a', 'b', 'c', 'd', 'e']) expect(markRichTextPocDraftDispatching(s, `att-${s}`, s)).toBe('verified');
    expect(saveRichTextPocDraft('f', 'text')).toBe('retention-blocked');
    expect(saveRichTextPocDraft('a', 'other')).toBe('dispatching');
  });

  test.each([
    ['at the limit', RICH_DRAFT_MAX_LENGTH, 'saved'],
    ['one over', RICH_DRAFT_MAX_LENGTH + 1, 'too-large'],
  ])('markdown %s', (_name, length, result) => {
    expect(saveRichTextPocDraft('s', 'x'.repeat(length))).toBe(result);
  });

  test('empty markdown deletes the entry', () => {
    saveRichTextPocDraft('s', 'x');
    expect(saveRichTextPocDraft('s', '  ')).toBe('deleted');
    expect(getRichTextPocDraft('s')).toBeUndefined();
  });

  test('a write that does not read back is rolled back and reported', () => {
    saveRichTextPocDraft('s', 'kept');
    const before = backing;
    let writes = 0;
    setRichDraftStoreForTests({
      getItem: () => (writes === 1 ? { s: { markdown: 'garbled', state: 'draft', updatedAt: 'x' } } : before),
      setItem: (value) => {
        writes += 1;
        backing = value;
      },
    });
    expect(saveRichTextPocDraft('s', 'new')).toBe('failed');
    expect(backing).toEqual(before);
  });

  test('dispatching marks: same attempt verifies, another conflicts, clear and retire only for their attempt', () => {
    expect(markRichTextPocDraftDispatching('s', '', 'x')).toBe('invalid');
    expect(markRichTextPocDraftDispatching('s', 'a1', '')).toBe('invalid');
    expect(markRichTextPocDraftDispatching('s', 'a1', '', { allowEmpty: true })).toBe('verified');
    expect(markRichTextPocDraftDispatching('s', 'a1', '', { allowEmpty: true })).toBe('verified');
    expect(markRichTextPocDraftDispatching('s', 'a2', '', { allowEmpty: true })).toBe('conflict');
    expect(clearRichTextPocDispatchingMarker('s', 'a2')).toBe('mismatch');
    expect(retireRichTextPocDispatchingMarker('s', 'a1')).toBe('cleared');
    expect(getRichTextPocDraft('s')?.state).toBe('draft');
    markRichTextPocDraftDispatching('t', 'a3', 'sent');
    expect(clearRichTextPocDispatchingMarker('t', 'a3')).toBe('cleared');
    expect(getRichTextPocDraft('t')).toBeUndefined();
  });

  test('restoring a snapshot keeps what is dispatching now', () => {
    saveRichTextPocDraft('a', 'old a');
    const snapshot = getRichTextPocDraftsSnapshot();
    saveRichTextPocDraft('a', 'new a');
    markRichTextPocDraftDispatching('b', 'att', 'b');
    expect(restoreRichTextPocDraftsSnapshot(snapshot)).toBe(true);
    expect(getRichTextPocDraft('a')?.markdown).toBe('old a');
    expect(getRichTextPocDraft('b')?.state).toBe('dispatching');
  });

  test('an unreadable store reads as empty', () => {
    breakReadBack = true;
    expect(getRichTextPocDraftsSnapshot()).toEqual({});
  });
});
