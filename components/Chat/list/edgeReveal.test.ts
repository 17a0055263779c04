import { act, renderHook } from '@testing-library/react';

import { REVEAL_ROWS_PER_FRAME, SETTLED, historyIndex, revealFor, shownIndex, shownRows, stepReveal, useEdgeReveal, type Reveal } from './edgeReveal';

const rows = (...keys: string[]) => keys.map((key) => ({ key }));
const keys = (list: readonly { key: string }[]) => list.map((r) => r.key).join(' ');

describe('the rows at the top edge', () => {
  // What the list shows stays what it showed; the steps then bring the new history in.
  it.each([
    ['a page put above', 'c d e', 'a b c d e', { held: '', skip: 2, shown: 'c d e' }],
    ['rows added below only', 'c d e', 'c d e f', { held: '', skip: 0, shown: 'c d e f' }],
    ['rows taken from the top', 'a b c d', 'c d e', { held: 'a b', skip: 0, shown: 'a b c d e' }],
    ['another history (a jump, another room)', 'a b c', 'x y z', { held: '', skip: 0, shown: 'x y z' }],
    ['rows taken from the top and others put above', 'a b c', 'x c', { held: '', skip: 0, shown: 'x c' }],
    ['nothing shown yet', '', 'a b', { held: '', skip: 0, shown: 'a b' }],
    ['the history emptied', 'a b', '', { held: '', skip: 0, shown: '' }],
  ])('%s', (_what, before, after, expected) => {
    const split = (s: string) => (s ? rows(...s.split(' ')) : []);
    const reveal = revealFor(split(before), split(after));
    expect({ held: keys(reveal.held), skip: reveal.skip, shown: keys(shownRows(split(after), reveal)) }).toEqual(expected);
  });

  it('brings the nearest skipped rows in first and lets the farthest held rows go first, a few per frame', () => {
    const history = rows('a', 'b', 'c', 'd', 'e', 'f', 'g');
    let reveal: Reveal<{ key: string }> = { held: [], skip: 5 };
    const seen: string[] = [];
    while (reveal.skip || reveal.held.length) {
      reveal = stepReveal(reveal, 2);
      seen.push(keys(shownRows(history, reveal)));
    }
    expect(seen).toEqual(['d e f g', 'b c d e f g', 'a b c d e f g']);

    let held: Reveal<{ key: string }> = { held: rows('x', 'y', 'z'), skip: 0 };
    held = stepReveal(held, 2);
    expect(keys(shownRows(history.slice(0, 2), held))).toBe('z a b');
    expect(stepReveal(held, 2)).toBe(SETTLED);
  });

  it('maps a history index to the shown list and back', () => {
    const skipping = { held: [], skip: 3 };
    const holding = { held: rows('x', 'y'), skip: 0 };
    expect([shownIndex(skipping, 5), shownIndex(skipping, 1), historyIndex(skipping, 2)]).toEqual([2, -2, 5]);
    expect([shownIndex(holding, 0), historyIndex(holding, 0), historyIndex(holding, 4)]).toEqual([2, -2, 2]);
  });
});

describe('useEdgeReveal', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());
  const frame = () => act(() => void jest.advanceTimersByTime(17));

  it('hands a page put above to the list a few rows per frame, and at once when not enabled or when settled', () => {
    const page = rows('n1', 'n2', 'n3', 'n4', 'n5');
    const first = rows('a', 'b', 'c');
    const { result, rerender } = renderHook(({ history, enabled }) => useEdgeReveal(history, enabled), { initialProps: { history: first, enabled: true } });
    expect(result.current.shown).toBe(first);

    rerender({ history: [...page, ...first], enabled: true });
    expect(keys(result.current.shown)).toBe('a b c');
    frame();
    expect(result.current.shown).toHaveLength(first.length + REVEAL_ROWS_PER_FRAME);
    for (let i = 0; i < page.length; i += 1) frame();
    expect(keys(result.current.shown)).toBe('n1 n2 n3 n4 n5 a b c');

    const older = rows('o1', 'o2', 'o3');
    rerender({ history: [...older, ...page, ...first], enabled: true });
    expect(result.current.shown[0].key).toBe('n1');
    act(() => result.current.settle());
    expect(result.current.shown[0].key).toBe('o1');

    // While the list holds its end or a target, every change shows at once.
    rerender({ history: [...rows('p1'), ...older, ...page, ...first], enabled: false });
    expect(result.current.shown[0].key).toBe('p1');
  });
});
