import { act, renderHook, waitFor } from '@testing-library/react';

import type { Message } from '@/lib/messages';

import { resetUnreadPillDismissals, useUnreadPill, type UseUnreadPillOptions } from './useUnreadPill';

const id = (n: number) => `0190a000-${n.toString(16).padStart(4, '0')}-7000-8000-000000000000`;

/** Messages n..m, oldest first, with the previous message's id as the merge sets it. */
function range(from: number, to: number): Message[] {
  const messages: Message[] = [];
  for (let n = from; n <= to; n += 1) {
    messages.push({ id: id(n), role: 'user', content: [], timestamp: '', ...(n > from ? { previousContext: { id: id(n - 1) } } : {}) } as unknown as Message);
  }
  return messages;
}

const GEOMETRY = { scrollOffset: 1000, topInset: 40, viewportHeight: 600 };

function setup(overrides: Partial<UseUnreadPillOptions> = {}) {
  const scrollToIndex = jest.fn();
  const options: UseUnreadPillOptions = {
    enabled: true,
    roomId: 'r1',
    messages: range(1, 10),
    lastRead: id(5),
    firstMessageId: undefined,
    hasOlderPage: false,
    anchoring: false,
    scrollToIndex,
    loadPrevious: jest.fn(async () => true),
    ...overrides,
  };
  const hook = renderHook((props: UseUnreadPillOptions) => useUnreadPill(props), { initialProps: options });
  return { ...hook, options, scrollToIndex };
}

beforeEach(() => resetUnreadPillDismissals());

describe('visibility', () => {
  test.each<[string, Partial<UseUnreadPillOptions>, number | undefined, boolean]>([
    ['boundary row above the view', {}, 900, true],
    ['boundary row under the top inset', {}, 1030, true],
    ['boundary row in view', {}, 1100, false],
    ['boundary row not rendered, above the first visible row', {}, undefined, true],
    ['inside a thread', { enabled: false }, 900, false],
    ['while the list anchors', { anchoring: true }, 900, false],
    ['everything read', { lastRead: id(10) }, 900, false],
  ])('%s', (_case, overrides, boundaryTop, visible) => {
    const { result } = setup(overrides);
    act(() => result.current.onScroll({ ...GEOMETRY, boundaryTop, firstVisibleIndex: 8 }));
    expect(result.current.visible).toBe(visible);
  });

  test('counts the unread messages, as a lower bound while the boundary is in an older page', () => {
    const { result, rerender, options } = setup();
    expect(result.current).toMatchObject({ count: 5, lowerBound: false });
    rerender({ ...options, messages: range(8, 10), lastRead: id(5), hasOlderPage: true });
    expect(result.current).toMatchObject({ visible: true, count: 3, lowerBound: true });
  });

  test('scrolling the boundary into view dismisses it for the room and position, not while anchoring', () => {
    const { result, unmount, options } = setup();
    act(() => result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(result.current.visible).toBe(true);
    unmount();
    const anchored = setup({ anchoring: true });
    act(() => anchored.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    act(() => anchored.result.current.onScroll({ ...GEOMETRY, scrollOffset: 850, boundaryTop: 900 }));
    anchored.unmount();

    // A report that does not scroll (layout, anchoring ending) does not dismiss either.
    const again = setup(options);
    act(() => again.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(again.result.current.visible).toBe(true);
    act(() => again.result.current.onScroll({ ...GEOMETRY, boundaryTop: 1100 }));
    act(() => again.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(again.result.current.visible).toBe(true);
    act(() => again.result.current.onScroll({ ...GEOMETRY, scrollOffset: 800, boundaryTop: 900 }));
    act(() => again.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(again.result.current.visible).toBe(false);
    again.unmount();

    // The same room and position stay dismissed; a new position shows the pill again.
    const later = setup(options);
    act(() => later.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(later.result.current.visible).toBe(false);
    later.rerender({ ...options, lastRead: id(6) });
    act(() => later.result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    expect(later.result.current.visible).toBe(true);
  });
});

describe('jump', () => {
  test('to a loaded boundary scrolls it to the top under the inset and dismisses', () => {
    const { result, scrollToIndex } = setup();
    act(() => result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
    act(() => result.current.jump());
    expect(scrollToIndex).toHaveBeenCalledWith(5, { animated: true, viewOffset: 40 });
    expect(result.current.visible).toBe(false);
  });

  test('a boundary that the first measurements move away from the top is scrolled back there once the list is quiet', () => {
    jest.useFakeTimers();
    try {
      const { result, scrollToIndex } = setup();
      act(() => result.current.onScroll({ ...GEOMETRY, boundaryTop: 900 }));
      act(() => result.current.jump());
      expect(scrollToIndex).toHaveBeenCalledTimes(1);
      // The scroll lands with the boundary 60 px above the top; the list keeps reporting for a while.
      act(() => result.current.onScroll({ ...GEOMETRY, scrollOffset: 900, boundaryTop: 880 }));
      act(() => jest.advanceTimersByTime(60));
      act(() => result.current.onScroll({ ...GEOMETRY, scrollOffset: 920, boundaryTop: 900 }));
      act(() => jest.advanceTimersByTime(119));
      expect(scrollToIndex).toHaveBeenCalledTimes(1);
      act(() => jest.advanceTimersByTime(1));
      expect(scrollToIndex).toHaveBeenLastCalledWith(5, { animated: false, viewOffset: 40 });
      // Aligned now: nothing more.
      act(() => result.current.onScroll({ ...GEOMETRY, scrollOffset: 860, boundaryTop: 900 }));
      act(() => jest.advanceTimersByTime(1000));
      expect(scrollToIndex).toHaveBeenCalledTimes(2);
    } finally {
      jest.useRealTimers();
    }
  });

  test('to an older boundary loads one page at a time until it is loaded, then scrolls there', async () => {
    // Pages of 3, newest first: 8-10 loaded, then 5-7, then 2-4 holds the boundary above 6.
    let oldest = 8;
    let props: UseUnreadPillOptions;
    const loads: number[] = [];
    const loadPrevious = jest.fn(async () => {
      loads.push(oldest);
      oldest -= 3;
      return true;
    });
    const hook = setup({ messages: range(8, 10), lastRead: id(5), hasOlderPage: true, loadPrevious });
    props = hook.options;
    act(() => hook.result.current.jump());
    expect(hook.result.current.jumping).toBe(true);
    await waitFor(() => expect(loadPrevious).toHaveBeenCalledTimes(1));
    // One page at a time: no second load before the first page is in the list.
    await act(async () => undefined);
    expect(loadPrevious).toHaveBeenCalledTimes(1);
    props = { ...props, messages: range(oldest, 10) };
    hook.rerender(props);
    await waitFor(() => expect(hook.scrollToIndex).toHaveBeenCalled());
    expect(loadPrevious).toHaveBeenCalledTimes(1);
    // 5 is the read position: the boundary is above 6, index 1 of 5..10.
    expect(hook.scrollToIndex).toHaveBeenCalledWith(1, { animated: true, viewOffset: 0 });
    expect(hook.result.current.jumping).toBe(false);
  });

  test.each<[string, boolean[], 'scrolled' | 'ended']>([
    ['a failing first page is tried again and the jump goes on', [false, true], 'scrolled'],
    ['a failing page after the first attempt ends the jump', [true, false], 'ended'],
  ])('%s', async (_case, outcomes, end) => {
    const results = [...outcomes];
    let oldest = 14;
    // A page that arrives joins the rows; pages of 3 reach the boundary (above 6) from 14 in three pages.
    let arrive: () => void = () => undefined;
    const loadPrevious = jest.fn(async () => {
      await Promise.resolve();
      const ok = results.shift() ?? true;
      // The rows change before the load reports back, as the cache tells its observers first.
      if (ok) arrive();
      return ok;
    });
    const hook = setup({ messages: range(oldest, 22), lastRead: id(5), hasOlderPage: true, loadPrevious });
    arrive = () => {
      oldest -= 3;
      hook.rerender({ ...hook.options, messages: range(oldest, 22) });
    };
    act(() => hook.result.current.jump());
    await waitFor(() => expect(hook.result.current.jumping).toBe(false));
    if (end === 'scrolled') {
      expect(loadPrevious).toHaveBeenCalledTimes(4);
      expect(hook.scrollToIndex).toHaveBeenCalledWith(1, { animated: true, viewOffset: 0 });
    } else {
      expect(loadPrevious).toHaveBeenCalledTimes(2);
      expect(hook.scrollToIndex).not.toHaveBeenCalled();
      expect(hook.result.current.visible).toBe(true);
    }
  });

  test('cancel ends a jump', async () => {
    const loadPrevious = jest.fn(() => new Promise<boolean>(() => undefined));
    const hook = setup({ messages: range(14, 22), lastRead: id(5), hasOlderPage: true, loadPrevious });
    act(() => hook.result.current.jump());
    await waitFor(() => expect(loadPrevious).toHaveBeenCalledTimes(1));
    act(() => hook.result.current.cancelJump());
    expect(hook.result.current.jumping).toBe(false);
    expect(hook.result.current.visible).toBe(true);
  });
});
