import { ChunkCoalescer } from './chunkCoalescer';

beforeEach(() => jest.useFakeTimers({ now: 0 }));
afterEach(() => jest.useRealTimers());

function make(accept: (t: string, c: number) => boolean = () => true) {
  const applied: [string, number, number][] = [];
  const coalescer = new ChunkCoalescer<number>((t, c) => {
    const ok = accept(t, c);
    if (ok) applied.push([t, c, Date.now()]);
    return ok;
  });
  return { coalescer, applied };
}

describe('ChunkCoalescer', () => {
  it('applies the first of ten chunks within 40 ms at once and only the tenth 50 ms later', () => {
    const { coalescer, applied } = make();
    for (let i = 1; i <= 10; i += 1) {
      coalescer.push('a', i);
      if (i < 10) jest.advanceTimersByTime(4);
    }
    jest.advanceTimersByTime(200);
    expect(applied).toEqual([
      ['a', 1, 0],
      ['a', 10, 50],
    ]);
  });

  it('keeps one timer at the earliest due time across answers', () => {
    const { coalescer, applied } = make();
    coalescer.push('a', 1); // t=0
    jest.advanceTimersByTime(20);
    coalescer.push('b', 1); // t=20
    coalescer.push('a', 2);
    coalescer.push('b', 2);
    expect(jest.getTimerCount()).toBe(1);
    jest.advanceTimersByTime(30); // t=50: a is due
    expect(applied.map(([t, c, at]) => `${t}${c}@${at}`)).toEqual(['a1@0', 'b1@20', 'a2@50']);
    expect(jest.getTimerCount()).toBe(1);
    jest.advanceTimersByTime(20); // t=70: b is due
    expect(applied.map(([t, c, at]) => `${t}${c}@${at}`)).toEqual(['a1@0', 'b1@20', 'a2@50', 'b2@70']);
    expect(jest.getTimerCount()).toBe(0);
  });

  it('flushes, drops and does not record the time of an ignored chunk', () => {
    let accepting = false;
    const { coalescer, applied } = make(() => accepting);
    coalescer.push('a', 1); // ignored: no time recorded, so the next applies at once
    accepting = true;
    coalescer.push('a', 2);
    coalescer.push('a', 3);
    coalescer.flush('a');
    coalescer.push('a', 4);
    coalescer.drop('a');
    jest.advanceTimersByTime(100);
    expect(applied.map(([, c]) => c)).toEqual([2, 3]);
    expect(jest.getTimerCount()).toBe(0);
  });
});
