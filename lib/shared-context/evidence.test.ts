import { evidenceMessages, getEvidenceRoute, evidenceRefFromLink, evidenceRefFromParam, olderEvidenceCursor, type ContextEvidencePage } from '@/lib/shared-context';

const MESSAGE_ID = '0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b';

describe('the ref a route names', () => {
  test.each([
    ['nothing', undefined, 'readme'],
    ['an empty value', '', 'readme'],
    ['the memory', 'readme', 'readme'],
    ['the messages', 'messages', 'messages'],
    ['the first of repeated values', ['messages', 'readme'], 'messages'],
    ['a cited message, its id lower-cased', `m:${MESSAGE_ID.toUpperCase()}`, `m:${MESSAGE_ID}`],
    ['a memory page', 'p:launch-checklist', 'p:launch-checklist'],
    ['a segment', ' s:12 ', 's:12'],
    ['text that is no reference', 'history', 'readme'],
    ['a message reference that is no id', 'm:1234', 'readme'],
  ])('%s', (_name, value, ref) => {
    expect(evidenceRefFromParam(value as string | string[] | undefined)).toBe(ref);
  });

  test.each([
    ['a memory citation', `citation://memory?ref=${encodeURIComponent(`m:${MESSAGE_ID}`)}`, `m:${MESSAGE_ID}`],
    ['a source citation', 'citation://open?url=https%3A%2F%2Fa.example', undefined],
    ['a web link', 'https://a.example/memory?ref=s:1', undefined],
  ])('a pressed %s', (_name, url, ref) => {
    expect(evidenceRefFromLink(url)).toBe(ref);
  });
});

const message = (id: string) => ({ id, author: { id: 'u', name: 'Priya Nair', role: 'user' }, createdAt: '2026-12-01T10:00:00Z', text: id, attachments: [] });
const page = (ids: string[], nextCursor: string | null): ContextEvidencePage => ({
  ref: 'messages',
  kind: 'messages',
  source: { id: 's', name: 'design' },
  markdown: null,
  messages: ids.map(message),
  nextCursor,
});

describe('older messages', () => {
  test.each([
    ['nothing loaded yet', [null], [undefined], null],
    ['a first page with more behind it', [null], [page(['c', 'b'], 'k1')], 'k1'],
    ['the last page', [null, 'k1'], [page(['c', 'b'], 'k1'), page(['a'], null)], null],
    ['a later page still loading', [null, 'k1'], [page(['c', 'b'], 'k1'), undefined], null],
    ['a cursor that was loaded already', [null, 'k1'], [page(['c'], 'k1'), page(['b'], 'k1')], null],
    ['pages not matching the cursors', [null, 'k1'], [page(['c'], 'k1')], null],
  ])('%s', (_name, cursors, pages, older) => {
    expect(olderEvidenceCursor(cursors as (string | null)[], pages as (ContextEvidencePage | undefined)[])).toBe(older);
  });

  test('loaded pages are shown in order, a message repeated by a later page once', () => {
    const ids = evidenceMessages([page(['d', 'c'], 'k1'), undefined, page(['c', 'b', 'a'], null)]).map((m) => m.id);
    expect(ids).toEqual(['d', 'c', 'b', 'a']);
  });
});

test.each([
  ['the memory', 'readme', '/evidence/d%2F1/s%201'],
  ['a cited message', 'm:0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b', '/evidence/d%2F1/s%201?ref=m%3A0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b'],
])('the evidence route of %s keeps the ids in their segments', (_name, ref, route) => {
  expect(getEvidenceRoute('d/1', 's 1', ref)).toBe(route);
});
