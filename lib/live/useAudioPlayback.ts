import { useEffect, useState, useSyncExternalStore } from 'react';

import { OUTPUT_SAMPLE_RATE } from './constants';
import { decodePcm16Base64 } from './pcm';
import { PlaybackQueue, type AudioOutput } from './playbackQueue';

type AudioContextCtor = typeof AudioContext;

function audioContextClass(): AudioContextCtor | undefined {
  if (typeof window === 'undefined') return undefined;
  const w = window as unknown as { AudioContext?: AudioContextCtor; webkitAudioContext?: AudioContextCtor };
  return w.AudioContext ?? w.webkitAudioContext;
}

export const clampVolume = (value: number) => (Number.isFinite(value) ? Math.max(0, Math.min(1, value)) : 1);

// One 24 kHz context with a gain node, made on the first chunk.
class WebAudioOutput implements AudioOutput {
  readonly context: AudioContext;
  readonly gain: GainNode;

  constructor(Ctor: AudioContextCtor, volume: number) {
    this.context = new Ctor({ sampleRate: OUTPUT_SAMPLE_RATE });
    this.gain = this.context.createGain();
    this.gain.gain.value = volume;
    this.gain.connect(this.context.destination);
  }

  currentTime(): number {
    return this.context.currentTime;
  }

  play(samples: Float32Array, startAt: number, onEnded: () => void) {
    const buffer = this.context.createBuffer(1, samples.length, OUTPUT_SAMPLE_RATE);
    buffer.getChannelData(0).set(samples);
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.gain);
    source.onended = onEnded;
    source.start(startAt);
    return { stop: () => source.stop() };
  }
}

export interface PlaybackState {
  isPlaying: boolean;
  isBuffering: boolean;
  error: string | null;
  volume: number;
}

// The output, queue and volume of one call, outside React.
class PlaybackEngine {
  private output: WebAudioOutput | null = null;
  private listeners = new Set<() => void>();
  private extra = { error: null as string | null, volume: 1 };
  private state: PlaybackState = { isPlaying: false, isBuffering: false, error: null, volume: 1 };
  readonly queue = new PlaybackQueue(
    () => {
      if (!this.output) throw new Error('No audio output');
      return this.output;
    },
    (message) => console.warn(message),
  );

  constructor() {
    this.queue.subscribe(() => this.publish());
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = () => this.state;

  playAudioChunk = (data: string) => {
    if (!this.ensureOutput()) return;
    try {
      this.queue.enqueue(decodePcm16Base64(data));
    } catch (cause) {
      this.set({ error: cause instanceof Error ? cause.message : String(cause) });
    }
  };

  stopPlayback = () => {
    this.queue.stop();
    const current = this.output;
    this.output = null;
    if (current) void current.context.close().catch(() => undefined);
  };

  clearBuffer = () => this.queue.clear();
  flushBuffer = () => this.queue.flush();

  setVolume = (value: number) => {
    const volume = clampVolume(value);
    if (this.output) this.output.gain.gain.value = volume;
    this.set({ volume });
  };

  private ensureOutput(): boolean {
    if (!this.output) {
      const Ctor = audioContextClass();
      if (!Ctor) {
        this.set({ error: 'Audio playback is not supported in this environment' });
        return false;
      }
      this.output = new WebAudioOutput(Ctor, this.extra.volume);
    }
    if (this.output.context.state === 'suspended') void this.output.context.resume().catch(() => undefined);
    return true;
  }

  private set(changes: Partial<typeof this.extra>) {
    this.extra = { ...this.extra, ...changes };
    this.publish();
  }

  private publish() {
    const q = this.queue.getSnapshot();
    this.state = { isPlaying: q.isPlaying, isBuffering: q.isBuffering, ...this.extra };
    for (const listener of this.listeners) listener();
  }
}

export function useAudioPlayback() {
  const [engine] = useState(() => new PlaybackEngine());
  const state = useSyncExternalStore(engine.subscribe, engine.getState, engine.getState);
  useEffect(() => () => engine.stopPlayback(), [engine]);
  return {
    state: { isPlaying: state.isPlaying, isBuffering: state.isBuffering, error: state.error },
    playAudioChunk: engine.playAudioChunk,
    stopPlayback: engine.stopPlayback,
    clearBuffer: engine.clearBuffer,
    flushBuffer: engine.flushBuffer,
    setVolume: engine.setVolume,
    volume: state.volume,
  };
}
