import { normalizeDraftRecord, type DraftAttachment, type DraftRecord } from './records';
import { remainderText, settleDraft, type CapturedDraft, type OpenComposerState } from './settle';

const file = (path: string): DraftAttachment => ({ filename: path.split('/').pop()!, path, type: 'file' });
const files = (...paths: string[]) => Object.fromEntries(paths.map((p) => [p, file(p)]));

const captured = (over: Partial<CapturedDraft> = {}): CapturedDraft => ({
  storeKey: 'u1',
  scope: 'r:root',
  visit: 1,
  composerGeneration: 1,
  message: 'hello',
  attachments: {},
  revision: 3,
  semanticSignature: '',
  draftSynced: true,
  ...over,
});
const composer = (message: string, over: Partial<OpenComposerState> = {}): OpenComposerState => ({ visit: 1, generation: 1, editing: false, message, attachments: {}, ...over });
const stored = (message: string, over: Partial<DraftRecord> = {}) => normalizeDraftRecord({ message, serverRevision: 3, syncState: 'pending', ...over });

describe('remainderText', () => {
  test.each([
    ['the sent text only', 'hello', 'hello', ''],
    ['trailing space around it', 'hello  ', 'hello', ''],
    ['typed after', 'hello world', 'hello', 'world'],
    ['a new line typed after', 'hello\nnext', 'hello', 'next'],
    ['text that does not start with it', 'other', 'hello', 'other'],
    ['an empty send keeps everything', 'text', '', 'text'],
  ])('%s', (_name, text, sent, rest) => {
    expect(remainderText(text, sent)).toBe(rest);
  });
});

describe('settleDraft', () => {
  test.each([
    ['nothing typed after a synced send resets and closes at the sent revision', composer('hello'), stored('hello'), captured(), { disposition: 'reset', message: '', syncState: 'synced', supersedesRevision: 3 }],
    ['text typed during the send remains', composer('hello there'), stored('hello there'), captured(), { disposition: 'preserve', message: 'there', syncState: 'pending', supersedesRevision: 3 }],
    ['without draft sync a remainder supersedes the stored revision', composer('hello there'), stored('hello there', { serverRevision: 5 }), captured({ draftSynced: false }), { disposition: 'preserve', message: 'there', syncState: 'pending', supersedesRevision: 5 }],
    ['without draft sync and nothing left: synced at the revision it had', composer('hello'), stored('hello', { serverRevision: 5 }), captured({ draftSynced: false }), { disposition: 'reset', message: '', syncState: 'synced', serverRevision: 3 }],
    ['no composer, the stored text continues the sent one', null, stored('hello again'), captured(), { disposition: 'preserve', message: 'again' }],
  ])('%s', (_name, open, record, capture, expected) => {
    const outcome = settleDraft({ captured: capture, sent: { message: 'hello', filePaths: [] }, storeKey: 'u1', stored: record, composer: open, adoptedContentSignature: null });
    expect(outcome.kind).toBe('settled');
    if (outcome.kind !== 'settled') return;
    const { disposition, ...fields } = expected;
    expect(outcome.disposition).toBe(disposition);
    expect(outcome.record).toMatchObject(fields);
    expect(outcome.fence).toBe(!capture.draftSynced);
  });

  test('attachments that were not sent, and uploads still running, remain', () => {
    const outcome = settleDraft({
      captured: captured({ attachments: files('/a', '/b') }),
      sent: { message: 'hello', filePaths: ['a'] },
      storeKey: 'u1',
      stored: stored('hello', { attachments: files('/a', '/b') }),
      composer: composer('hello', { attachments: files('/a', '/b', '/uploading') }),
      adoptedContentSignature: null,
    });
    expect(outcome.kind === 'settled' && Object.keys(outcome.record.attachments).sort()).toEqual(['/b', '/uploading']);
    expect(outcome.kind === 'settled' && outcome.disposition).toBe('preserve');
  });

  test.each([
    ['another account signed in', { storeKey: 'u2' }],
    ['another composer of the scope mounted and the draft changed', { composer: composer('hello', { generation: 2 }), stored: stored('changed elsewhere') }],
    ['the user came back to the scope and the draft changed', { composer: composer('hello', { visit: 2 }), stored: stored('changed elsewhere') }],
    ['no composer and the stored text is something else', { composer: null, stored: stored('unrelated') }],
  ])('preserve: %s', (_name, over) => {
    const input = { captured: captured(), sent: { message: 'hello', filePaths: [] }, storeKey: 'u1', stored: stored('hello'), composer: composer('hello'), adoptedContentSignature: null, ...over };
    expect(settleDraft(input)).toEqual({ kind: 'preserve' });
  });

  test('a stored record edited elsewhere while the composer did not change is kept whole', () => {
    const outcome = settleDraft({
      captured: captured(),
      sent: { message: 'hello', filePaths: [] },
      storeKey: 'u1',
      stored: stored('hello from the other tab'),
      composer: composer('hello'),
      adoptedContentSignature: null,
    });
    expect(outcome).toMatchObject({ kind: 'settled', disposition: 'preserve', record: { message: 'hello from the other tab' } });
  });
});
