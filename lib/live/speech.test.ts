import { SpeechDetector } from './speech';

// One 4096-frame block at 48 kHz lasts about 85 ms.
const BLOCK_MS = 85;

function run(detector: SpeechDetector, start: number, durationMs: number, level: number) {
  const ends: number[] = [];
  let now = start;
  for (; now < start + durationMs; now += BLOCK_MS) if (detector.step(level, now).endOfTurn) ends.push(now);
  return { ends, now };
}

describe('end of turn', () => {
  test('1.6 s of silence after speech sends one end of turn, after 1.5 s', () => {
    const detector = new SpeechDetector();
    const speech = run(detector, 10000, 1000, 0.2);
    const silence = run(detector, speech.now, 1600, 0.01);
    expect(silence.ends).toHaveLength(1);
    expect(silence.ends[0] - (speech.now - BLOCK_MS)).toBeGreaterThan(1500);
    expect(detector.speaking).toBe(false);
  });

  test('a second pause within 5 s of the first end of turn waits for the cooldown', () => {
    const detector = new SpeechDetector();
    let at = run(detector, 10000, 500, 0.2).now;
    const first = run(detector, at, 1600, 0);
    at = run(detector, first.now, 400, 0.2).now;
    const second = run(detector, at, 6000, 0);
    expect(second.ends).toHaveLength(1);
    expect(second.ends[0] - first.ends[0]).toBeGreaterThan(5000);
    expect(second.ends[0] - first.ends[0]).toBeLessThan(5000 + BLOCK_MS + 1);
  });

  test('a pause that ends before the cooldown sends nothing more', () => {
    const detector = new SpeechDetector();
    let at = run(detector, 10000, 500, 0.2).now;
    const first = run(detector, at, 1600, 0);
    at = run(detector, first.now, 400, 0.2).now;
    expect(run(detector, at, 1700, 0).ends).toEqual([]);
  });

  test('silence without speech, a level at the threshold, and a muted stretch send no end of turn', () => {
    const quiet = new SpeechDetector();
    expect(run(quiet, 10000, 4000, 0.05).ends).toEqual([]);
    const muted = new SpeechDetector();
    const at = run(muted, 10000, 500, 0.2).now;
    muted.mute();
    expect(muted.speaking).toBe(false);
    expect(run(muted, at, 4000, 0).ends).toEqual([]);
  });
});
