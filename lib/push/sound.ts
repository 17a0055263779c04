// The notification chime: two short sine tones drawn on a Web Audio context. Browsers let a page make sound only
// after a user gesture, so the context is resumed on the first pointer or key press.

interface AudioParamLike {
  setValueAtTime(value: number, time: number): unknown;
  exponentialRampToValueAtTime(value: number, time: number): unknown;
}

interface AudioNodeLike {
  connect(destination: unknown): unknown;
}

export interface OscillatorLike extends AudioNodeLike {
  type: string;
  frequency: AudioParamLike;
  start(when: number): void;
  stop(when: number): void;
}

export interface GainLike extends AudioNodeLike {
  gain: AudioParamLike;
}

export interface AudioContextLike {
  readonly state: string;
  readonly currentTime: number;
  readonly destination: unknown;
  resume(): Promise<void>;
  createOscillator(): OscillatorLike;
  createGain(): GainLike;
}

const TONES = [
  { frequency: 880, offset: 0, duration: 0.11 },
  { frequency: 1318.5, offset: 0.09, duration: 0.16 },
] as const;
const QUIET = 0.0001;
const PEAK = 0.12;
const RISE = 0.015;

type AudioContextFactory = () => AudioContextLike | undefined;

function browserAudioContext(): AudioContextLike | undefined {
  if (typeof window === 'undefined') return undefined;
  const w = window as unknown as { AudioContext?: new () => AudioContextLike; webkitAudioContext?: new () => AudioContextLike };
  const Ctor = w.AudioContext ?? w.webkitAudioContext;
  if (!Ctor) return undefined;
  try {
    return new Ctor();
  } catch {
    return undefined;
  }
}

let createContext: AudioContextFactory = browserAudioContext;
let sharedContext: AudioContextLike | undefined;

function audioContext(): AudioContextLike | undefined {
  sharedContext ??= createContext();
  return sharedContext;
}

/** For tests: the factory of the page's one audio context (which is forgotten). */
export function setAudioContextFactory(factory: AudioContextFactory | undefined): void {
  createContext = factory ?? browserAudioContext;
  sharedContext = undefined;
}

async function runningContext(): Promise<AudioContextLike | undefined> {
  const context = audioContext();
  if (!context) return undefined;
  if (context.state === 'suspended') {
    try {
      await context.resume();
    } catch {
      return undefined;
    }
  }
  return context.state === 'running' ? context : undefined;
}

/** Plays the chime; false when no running audio context could be had. */
export async function playNotificationSound(): Promise<boolean> {
  try {
    const context = await runningContext();
    if (!context) return false;
    const now = context.currentTime;
    for (const { frequency, offset, duration } of TONES) {
      const start = now + offset;
      const end = start + duration;
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      oscillator.type = 'sine';
      oscillator.frequency.setValueAtTime(frequency, start);
      gain.gain.setValueAtTime(QUIET, start);
      gain.gain.exponentialRampToValueAtTime(PEAK, start + RISE);
      gain.gain.exponentialRampToValueAtTime(QUIET, end);
      oscillator.connect(gain);
      gain.connect(context.destination);
      oscillator.start(start);
      oscillator.stop(end);
    }
    return true;
  } catch {
    return false;
  }
}

/** Resumes the audio context on the first pointer-down or key-down; returns the disarm. */
export function armNotificationSound(target: Pick<Window, 'addEventListener' | 'removeEventListener'> | undefined = typeof window === 'undefined' ? undefined : window): () => void {
  if (!target) return () => {};
  const events = ['pointerdown', 'keydown'] as const;
  const disarm = () => events.forEach((name) => target.removeEventListener(name, onGesture, true));
  function onGesture() {
    disarm();
    const context = audioContext();
    if (context?.state === 'suspended') context.resume().catch(() => undefined);
  }
  events.forEach((name) => target.addEventListener(name, onGesture, true));
  return disarm;
}
