import { getSchema } from '@tiptap/core';

import { plainFieldExtensions } from './extensions';
import { offsetOfPos, plainDocContent, plainDocText, plainTextChange, posOfOffset } from './plainDoc';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

const schema = getSchema(plainFieldExtensions({ customEmoji: { images: () => new Map() } }));
const docOf = (text: string) => schema.nodeFromJSON(plainDocContent(text));
// "hi " (positions 1-4), the chip (4-5, 14 characters of text), " there".
const TEXT = 'hi {@}[Alice](u1) there';

describe('the plain field document', () => {
  it.each([
    ['plain text', 'one\ntwo'],
    ['mentions of every trigger', '{@}[Alice](u1) {+}[a.txt](/a.txt) {/}[Drive](c1) {#}[general](g1)'],
    ['a stored form with an empty id stays text', 'see {@}[nobody]() here'],
    ['an empty text', ''],
  ])('keeps its text: %s', (_what, text) => {
    expect(plainDocText(docOf(text))).toBe(text);
  });

  it.each([
    // text offset, bias, document position, and the offset that position maps back to
    [3, 'after', 4, 3],
    [8, 'before', 4, 3],
    [8, 'after', 5, 17],
    [17, 'after', 5, 17],
    [18, 'after', 6, 18],
    [99, 'after', 11, 23],
  ] as const)('maps text offset %i (%s) to position %i, never inside a chip', (offset, bias, pos, back) => {
    const doc = docOf(TEXT);
    expect(posOfOffset(doc, offset, bias)).toBe(pos);
    expect(offsetOfPos(doc, pos)).toBe(back);
  });

  it.each([
    ['typing after the chip', `${TEXT}!`, { from: 23, to: 23, insert: '!' }],
    ['a change inside the stored form replaces the whole chip', 'hi {@}[Alicia](u1) there', { from: 3, to: 17, insert: '{@}[Alicia](u1)' }],
    ['removing the chip', 'hi  there', { from: 3, to: 17, insert: '' }],
    ['no change', TEXT, null],
  ])('%s', (_what, after, change) => {
    expect(plainTextChange(docOf(TEXT), TEXT, after)).toEqual(change);
  });
});
