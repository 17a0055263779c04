import { createCoalescingTimeoutProvider, COALESCE_FROM_MS } from './timers';

describe('coalescing timeout provider', () => {
  beforeEach(() => jest.useFakeTimers({ now: 1_000_500 }));
  afterEach(() => jest.useRealTimers());

  it('long timers with deadlines in the same second share one platform timer and all fire', () => {
    const p = createCoalescingTimeoutProvider();
    const fired: number[] = [];
    for (let i = 0; i < 100; i++) p.setTimeout(() => fired.push(i), 60000 + (i % 3));
    expect(jest.getTimerCount()).toBe(1);
    jest.advanceTimersByTime(60000 - 1);
    expect(fired).toHaveLength(0);
    jest.advanceTimersByTime(1000);
    expect(fired).toHaveLength(100);
    expect(jest.getTimerCount()).toBe(0);
  });

  it('a long timer never fires early and fires at most one grain late', () => {
    const p = createCoalescingTimeoutProvider();
    const cb = jest.fn();
    p.setTimeout(cb, COALESCE_FROM_MS + 250);
    jest.advanceTimersByTime(COALESCE_FROM_MS + 249);
    expect(cb).not.toHaveBeenCalled();
    jest.advanceTimersByTime(1000);
    expect(cb).toHaveBeenCalledTimes(1);
  });

  it('clearing removes one callback and drops the platform timer with the last one', () => {
    const p = createCoalescingTimeoutProvider();
    const a = jest.fn();
    const b = jest.fn();
    const ida = p.setTimeout(a, 30000);
    const idb = p.setTimeout(b, 30000);
    p.clearTimeout(ida);
    expect(jest.getTimerCount()).toBe(1);
    jest.advanceTimersByTime(31000);
    expect(a).not.toHaveBeenCalled();
    expect(b).toHaveBeenCalledTimes(1);
    p.clearTimeout(idb);
    p.clearTimeout(undefined);
    const c = jest.fn();
    p.clearTimeout(p.setTimeout(c, 30000));
    expect(jest.getTimerCount()).toBe(0);
  });

  it('a callback that clears another of its second stops that one, and a later timer still works', () => {
    const p = createCoalescingTimeoutProvider();
    const order: string[] = [];
    let idb = 0;
    p.setTimeout(() => {
      order.push('a');
      p.clearTimeout(idb);
    }, 30000);
    idb = p.setTimeout(() => order.push('b'), 30000);
    p.setTimeout(() => order.push('c'), 30000);
    jest.advanceTimersByTime(31000);
    expect(order).toEqual(['a', 'c']);
    p.clearTimeout(idb);
    const d = jest.fn();
    p.setTimeout(d, 30000);
    expect(jest.getTimerCount()).toBe(1);
    jest.advanceTimersByTime(31000);
    expect(d).toHaveBeenCalledTimes(1);
  });

  it('short timers and intervals keep exact platform timing', () => {
    const p = createCoalescingTimeoutProvider();
    const cb = jest.fn();
    const tick = jest.fn();
    p.setTimeout(cb, 1000);
    const iv = p.setInterval(tick, 300);
    jest.advanceTimersByTime(999);
    expect(cb).not.toHaveBeenCalled();
    jest.advanceTimersByTime(1);
    expect(cb).toHaveBeenCalledTimes(1);
    expect(tick).toHaveBeenCalledTimes(3);
    p.clearInterval(iv);
    jest.advanceTimersByTime(3000);
    expect(tick).toHaveBeenCalledTimes(3);
  });

  it('delays beyond the platform maximum still fire at their deadline', () => {
    const p = createCoalescingTimeoutProvider();
    const cb = jest.fn();
    const days30 = 30 * 24 * 3600 * 1000;
    p.setTimeout(cb, days30);
    jest.advanceTimersByTime(days30 - 1000);
    expect(cb).not.toHaveBeenCalled();
    jest.advanceTimersByTime(2000);
    expect(cb).toHaveBeenCalledTimes(1);
  });
});
