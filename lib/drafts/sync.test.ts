import type { PutDraftBody, PutDraftResult, ServerDraft } from './api';
import { getDraftContentSignature, getDraftSendContentSignature, normalizeDraftRecord, type DraftRecord } from './records';
import { DraftSyncController } from './sync';

// The controller against a fake service and a fake local store, on jest's fake clock.

type Put = { body: PutDraftBody; resolve(result: PutDraftResult): void; reject(error: unknown): void };

function setup(local: DraftRecord | null = null) {
  let record = local;
  const reads: { resolve(d: ServerDraft | null): void; reject(e: unknown): void }[] = [];
  const puts: Put[] = [];
  const replaced: DraftRecord[] = [];
  const controller = new DraftSyncController({
    roomId: 'room',
    threadRootId: null,
    api: {
      getDraft: () => new Promise((resolve, reject) => reads.push({ resolve, reject })),
      putDraft: (_room, body) => new Promise((resolve, reject) => puts.push({ body, resolve, reject })),
    },
    local: { read: () => record, write: (r) => (record = r), flush: () => undefined },
    onReplaced: (r) => replaced.push(r),
  });
  const type = (message: string) => {
    record = { ...normalizeDraftRecord(record ?? {}), message, syncState: 'pending' };
    controller.changed();
  };
  return { controller, reads, puts, replaced, type, local: () => record };
}

const server = (message: string, revision: number): ServerDraft => ({ message, attachments: [], revision, model: null, reasoningEffort: null });
const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

test('a failed read is retried after 2 s, doubling to 30 s, and back to 2 s after a success', async () => {
  const { controller, reads } = setup();
  controller.open();
  const gaps: number[] = [];
  for (let attempt = 0; attempt < 6; attempt += 1) {
    reads.at(-1)!.reject(new Error('offline'));
    await flush();
    const before = reads.length;
    let waited = 0;
    while (reads.length === before) {
      jest.advanceTimersByTime(100);
      waited += 100;
      await flush();
    }
    gaps.push(waited);
  }
  expect(gaps).toEqual([2000, 4000, 8000, 16000, 30000, 30000]);
  reads.at(-1)!.resolve(null);
  await flush();
  expect(controller.phase).toBe('hydrated');
});

test('writes 2000 ms after the last change, with base_revision 0, one write at a time and one queued', async () => {
  const { controller, reads, puts, type, local } = setup();
  controller.open();
  reads[0].resolve(null);
  await flush();
  type('a');
  jest.advanceTimersByTime(1500);
  type('ab');
  jest.advanceTimersByTime(1999);
  expect(puts).toHaveLength(0);
  jest.advanceTimersByTime(1);
  expect(puts.map((p) => [p.body.operation, p.body.baseRevision, p.body.message])).toEqual([['save', 0, 'ab']]);
  // Two changes while the write runs: one more write, with the newest text.
  type('abc');
  jest.advanceTimersByTime(2000);
  type('abcd');
  jest.advanceTimersByTime(2000);
  expect(puts).toHaveLength(1);
  puts[0].resolve({ status: 'accepted', draft: server('ab', 1) });
  await flush();
  expect(puts.map((p) => [p.body.baseRevision, p.body.message])).toEqual([
    [0, 'ab'],
    [1, 'abcd'],
  ]);
  expect(local()).toMatchObject({ serverRevision: 1, syncState: 'pending' });
  puts[1].resolve({ status: 'accepted', draft: server('abcd', 2) });
  await flush();
  expect(local()).toMatchObject({ message: 'abcd', serverRevision: 2, syncState: 'synced' });
  jest.advanceTimersByTime(10000);
  expect(puts).toHaveLength(2);
});

test('DRAFT_CONFLICT is retried once with the service revision; the local text wins', async () => {
  const { controller, reads, puts, type, local } = setup(normalizeDraftRecord({ message: 'old', syncState: 'synced', serverRevision: 3 }));
  controller.open();
  reads[0].resolve(server('old', 3));
  await flush();
  type('mine');
  jest.advanceTimersByTime(2000);
  puts[0].resolve({ status: 'rejected', code: 'DRAFT_CONFLICT', draft: server('theirs', 7) });
  await flush();
  expect(puts.map((p) => [p.body.baseRevision, p.body.message])).toEqual([
    [3, 'mine'],
    [7, 'mine'],
  ]);
  // Refused again: no third write now; the service's draft is read again 2 s later and the text written on it.
  puts[1].resolve({ status: 'rejected', code: 'DRAFT_CONFLICT', draft: server('again', 8) });
  await flush();
  expect(puts).toHaveLength(2);
  expect(controller.failed).toBe(true);
  expect(reads).toHaveLength(1);
  jest.advanceTimersByTime(2000);
  await flush();
  expect(reads).toHaveLength(2);
  reads[1].resolve(server('again', 8));
  await flush();
  jest.advanceTimersByTime(2000);
  expect(puts.map((p) => [p.body.baseRevision, p.body.message])).toEqual([
    [3, 'mine'],
    [7, 'mine'],
    [8, 'mine'],
  ]);
  expect(local()?.message).toBe('mine');
});

test('DRAFT_GENERATION_CLOSED for a draft that supersedes nothing adopts the service draft', async () => {
  const { controller, reads, puts, type, local, replaced } = setup(normalizeDraftRecord({ message: 'x', syncState: 'synced', serverRevision: 1 }));
  controller.open();
  reads[0].resolve(server('x', 1));
  await flush();
  type('x and more');
  jest.advanceTimersByTime(2000);
  puts[0].resolve({ status: 'rejected', code: 'DRAFT_GENERATION_CLOSED', draft: server('', 2) });
  await flush();
  expect(local()).toMatchObject({ message: '', serverRevision: 2, syncState: 'synced' });
  expect(replaced.map((r) => r.message)).toEqual(['']);
  jest.advanceTimersByTime(5000);
  expect(puts).toHaveLength(1);
});

test('DRAFT_GENERATION_CLOSED after a send here is answered like a conflict', async () => {
  const { controller, reads, puts, local } = setup(normalizeDraftRecord({ message: 'rest', syncState: 'pending', serverRevision: 1, supersedesRevision: 1 }));
  controller.open();
  reads[0].resolve(server('', 2));
  await flush();
  jest.advanceTimersByTime(2000);
  puts[0].resolve({ status: 'rejected', code: 'DRAFT_GENERATION_CLOSED', draft: server('', 2) });
  await flush();
  expect(puts.map((p) => [p.body.baseRevision, p.body.message])).toEqual([
    [2, 'rest'],
    [2, 'rest'],
  ]);
  puts[1].resolve({ status: 'accepted', draft: server('rest', 3) });
  await flush();
  expect(local()).toMatchObject({ serverRevision: 3, syncState: 'synced' });
  expect(local()?.supersedesRevision).toBeUndefined();
});

test('another failure stops draft-synced sends until a write succeeds', async () => {
  const { controller, reads, puts, type } = setup();
  controller.open();
  reads[0].resolve(null);
  await flush();
  type('hello');
  jest.advanceTimersByTime(2000);
  puts[0].reject(new Error('500'));
  await flush();
  expect(await controller.prepareSend()).toMatchObject({ draftSyncEnabled: false, draftRevision: null });
  controller.resume();
  type('hello!');
  jest.advanceTimersByTime(2000);
  puts[1].resolve({ status: 'accepted', draft: server('hello!', 1) });
  await flush();
  expect(await controller.prepareSend()).toMatchObject({ draftSyncEnabled: true, draftRevision: 1 });
});

test('a send waits for the running write and holds later ones until it settles', async () => {
  const { controller, reads, puts, type } = setup();
  controller.open();
  reads[0].resolve(null);
  await flush();
  type('ship');
  jest.advanceTimersByTime(2000);
  const prepared = controller.prepareSend(getDraftContentSignature({ message: 'ship', attachments: {} }));
  type('ship it');
  jest.advanceTimersByTime(5000);
  puts[0].resolve({ status: 'accepted', draft: server('ship', 1) });
  expect(await prepared).toMatchObject({ draftSyncEnabled: true, draftRevision: 1 });
  expect(puts).toHaveLength(1);
  controller.resume();
  jest.advanceTimersByTime(2000);
  expect(puts.map((p) => p.body.message)).toEqual(['ship', 'ship it']);
});

test.each([
  ['a pending empty record at revision 0 takes the service draft', normalizeDraftRecord({ message: '', syncState: 'pending' }), server('remote', 4), { message: 'remote', serverRevision: 4, syncState: 'synced' }],
  ['a synced record older than the service is replaced', normalizeDraftRecord({ message: 'old', syncState: 'synced', serverRevision: 2 }), server('new', 3), { message: 'new', serverRevision: 3, syncState: 'synced' }],
  ['a pending record keeps its text and takes the higher revision', normalizeDraftRecord({ message: 'typed', syncState: 'pending', serverRevision: 2 }), server('remote', 5), { message: 'typed', serverRevision: 5, syncState: 'pending' }],
  ['model settings without content take the content and keep the settings', normalizeDraftRecord({ message: '', model: 'mine', syncState: 'pending', serverRevision: 1 }), { ...server('remote', 2), model: 'theirs' }, { message: 'remote', model: 'mine', syncState: 'pending' }],
  ['no local record takes the service draft', null, server('remote', 1), { message: 'remote', serverRevision: 1, syncState: 'synced' }],
])('on open: %s', async (_name, local, remote, expected) => {
  const s = setup(local);
  s.controller.open();
  s.reads[0].resolve(remote);
  await flush();
  expect(s.local()).toMatchObject(expected);
});

test('on open: content sent from here without draft sync is not restored from the service', async () => {
  const s = setup(normalizeDraftRecord({ message: '', syncState: 'synced', serverRevision: 1 }));
  s.controller.fences.add(getDraftSendContentSignature('sent', []));
  s.controller.open();
  s.reads[0].resolve(server('sent', 1));
  await flush();
  expect(s.local()).toMatchObject({ message: '', serverRevision: 1, syncState: 'synced' });
  expect(s.replaced).toEqual([]);
});
