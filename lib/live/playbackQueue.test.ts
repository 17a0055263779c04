import { PlaybackQueue, type AudioOutput } from './playbackQueue';

// A clock that only moves when told; buffers end when the test ends them.
class FakeOutput implements AudioOutput {
  time = 0;
  started: { id: number; at: number; end: () => void; stopped: boolean }[] = [];
  currentTime() {
    return this.time;
  }
  play(samples: Float32Array, at: number, onEnded: () => void) {
    const entry = { id: samples[0], at, end: onEnded, stopped: false };
    this.started.push(entry);
    return { stop: () => (entry.stopped = true) };
  }
}

// 2400 samples at 24 kHz: 100 ms each, tagged by their first sample.
const buffer = (id: number) => new Float32Array(2400).fill(id);

function setup() {
  const output = new FakeOutput();
  const warnings: string[] = [];
  const queue = new PlaybackQueue(() => output, (m) => warnings.push(m));
  return { output, queue, warnings };
}

describe('playback queue', () => {
  test('waits for three buffers, then plays them back to back', () => {
    const { output, queue } = setup();
    queue.enqueue(buffer(1));
    queue.enqueue(buffer(2));
    expect(queue.getSnapshot()).toMatchObject({ isPlaying: false, isBuffering: true });
    queue.enqueue(buffer(3));
    expect(queue.getSnapshot()).toMatchObject({ isPlaying: true, isBuffering: false });
    output.started[0].end();
    output.time = 0.05;
    output.started[1].end();
    expect(output.started.map((s) => [s.id, s.at])).toEqual([
      [1, 0],
      [2, expect.closeTo(0.1, 6)],
      [3, expect.closeTo(0.2, 6)],
    ]);
  });

  test('a late buffer starts now, not in the past', () => {
    const { output, queue } = setup();
    queue.enqueue(buffer(1));
    queue.flush();
    output.time = 5;
    output.started[0].end();
    queue.enqueue(buffer(2));
    queue.flush();
    expect(output.started[1].at).toBe(5);
  });

  test('turn complete plays what is queued below the initial buffer', () => {
    const { output, queue } = setup();
    queue.enqueue(buffer(1));
    queue.flush();
    expect(output.started.map((s) => s.id)).toEqual([1]);
    output.started[0].end();
    expect(queue.getSnapshot().isPlaying).toBe(false);
  });

  test('the 101st queued buffer drops the 50 oldest', () => {
    const { queue, warnings } = setup();
    // Buffer 0 plays and never ends; 1..100 fill the queue.
    for (let id = 0; id <= 100; id += 1) queue.enqueue(buffer(id));
    expect(queue.queuedBuffers()).toHaveLength(100);
    queue.enqueue(buffer(101));
    expect(queue.queuedBuffers().map((b) => b[0])).toEqual(Array.from({ length: 51 }, (_, i) => 51 + i));
    expect(warnings).toEqual(['Audio queue overflow, dropped old chunks']);
  });

  test('an interruption empties the queue but lets the playing buffer finish; stop cuts it', () => {
    const { output, queue } = setup();
    [1, 2, 3, 4].forEach((id) => queue.enqueue(buffer(id)));
    output.time = 0.03;
    queue.clear();
    expect(queue.queuedBuffers()).toHaveLength(0);
    expect(output.started[0].stopped).toBe(false);
    queue.enqueue(buffer(5));
    output.started[0].end();
    expect(output.started[1]).toMatchObject({ id: 5, at: 0.03 });
    queue.stop();
    expect(output.started[1].stopped).toBe(true);
    output.started[1].end();
    expect(output.started).toHaveLength(2);
  });
});
