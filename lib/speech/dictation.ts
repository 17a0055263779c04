import { isAbortError, isFetchError } from '@/lib/api';

import { appendTranscript, clipType, pickRecorderFormat, primaryLanguage, uploadFileName } from './formats';
import { SPEECH_TEXTS } from './texts';

// One screen's dictation: microphone, recorder, the automatic stop and the upload. Every asynchronous step checks
// the generation it started under, so a cancel or a newer start makes older work release what it holds and stay
// silent.

export const MAX_RECORDING_MS = 300000;

/** Receives a finished transcript instead of the draft. */
export type TranscriptHandler = (text: string, signal: AbortSignal) => void;

export interface RecorderLike {
  readonly mimeType?: string;
  readonly state?: string;
  ondataavailable: ((event: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  start(timeslice?: number): void;
  stop(): void;
}

export interface DictationEnvironment {
  /** False without a media recorder or microphone access. */
  canRecord(): boolean;
  getUserMedia(): Promise<MediaStream>;
  isTypeSupported?(type: string): boolean;
  createRecorder(stream: MediaStream, mimeType: string | undefined): RecorderLike;
  language(): string | undefined;
  transcribe(input: { audio: Blob; filename: string; language?: string; signal: AbortSignal }): Promise<{ text: string }>;
  alert(title: string, message: string): void;
}

export interface DictationTarget {
  /** Asked before recording: null stops the start; a handler takes the text instead of the draft. */
  captureTranscript?: () => TranscriptHandler | null | undefined;
  getDraft(): string;
  setDraft(text: string): void;
  focusInput(): void;
}

export interface DictationState {
  isRecordingAudio: boolean;
  isTranscribing: boolean;
  /** The service answered 503 to a clip: dictation is off for this screen. */
  serviceUnavailable: boolean;
  recordingAudioStream: MediaStream | null;
}

const IDLE: DictationState = { isRecordingAudio: false, isTranscribing: false, serviceUnavailable: false, recordingAudioStream: null };

function releaseStream(stream: MediaStream | null | undefined): void {
  stream?.getTracks().forEach((track) => track.stop());
}

export function browserDictationEnvironment(
  transcribe: DictationEnvironment['transcribe'],
  alert: DictationEnvironment['alert'],
): DictationEnvironment {
  const Recorder = typeof MediaRecorder === 'undefined' ? undefined : MediaRecorder;
  return {
    canRecord: () => !!Recorder && typeof navigator !== 'undefined' && typeof navigator.mediaDevices?.getUserMedia === 'function',
    getUserMedia: () => navigator.mediaDevices.getUserMedia({ audio: true }),
    isTypeSupported: Recorder && typeof Recorder.isTypeSupported === 'function' ? (type) => Recorder.isTypeSupported(type) : undefined,
    createRecorder: (stream, mimeType) => new Recorder!(stream, mimeType ? { mimeType } : undefined) as unknown as RecorderLike,
    language: () => (typeof navigator === 'undefined' ? undefined : navigator.language),
    transcribe,
    alert,
  };
}

interface Recording {
  stream: MediaStream;
  recorder: RecorderLike;
  chunks: Blob[];
  format: string | undefined;
  handler: TranscriptHandler | undefined;
  timer: ReturnType<typeof setTimeout>;
}

export class DictationController {
  private state: DictationState = IDLE;
  private readonly listeners = new Set<() => void>();
  private generation = 0;
  private recording: Recording | null = null;
  private upload: AbortController | null = null;

  constructor(
    private readonly env: DictationEnvironment,
    private target: DictationTarget,
  ) {}

  setTarget(target: DictationTarget): void {
    this.target = target;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): DictationState => this.state;

  /** Whether dictation may start, given what the capabilities say. */
  isAvailable(transcriptionAvailable: boolean): boolean {
    return transcriptionAvailable && !this.state.serviceUnavailable && this.env.canRecord();
  }

  async start(transcriptionAvailable: boolean): Promise<void> {
    if (!this.isAvailable(transcriptionAvailable)) {
      this.env.alert(...SPEECH_TEXTS.recordingUnavailable());
      return;
    }
    const handler = this.target.captureTranscript?.();
    if (handler === null) return;
    this.stopAll();
    const generation = ++this.generation;
    let stream: MediaStream;
    try {
      stream = await this.env.getUserMedia();
    } catch {
      if (generation === this.generation) this.env.alert(...SPEECH_TEXTS.microphoneFailed());
      return;
    }
    if (generation !== this.generation) {
      releaseStream(stream);
      return;
    }
    try {
      const format = pickRecorderFormat(this.env.isTypeSupported);
      const recorder = this.env.createRecorder(stream, format);
      const chunks: Blob[] = [];
      recorder.ondataavailable = (event) => {
        if (event.data && event.data.size > 0) chunks.push(event.data);
      };
      recorder.start();
      const timer = setTimeout(() => void this.stopAndTranscribe(), MAX_RECORDING_MS);
      this.recording = { stream, recorder, chunks, format, handler: handler ?? undefined, timer };
      this.set({ isRecordingAudio: true, recordingAudioStream: stream });
    } catch {
      releaseStream(stream);
      this.env.alert(...SPEECH_TEXTS.microphoneFailed());
    }
  }

  async stopAndTranscribe(): Promise<void> {
    const recording = this.recording;
    if (!recording) return;
    this.recording = null;
    clearTimeout(recording.timer);
    const generation = this.generation;
    await stopRecorder(recording.recorder);
    releaseStream(recording.stream);
    if (generation !== this.generation) return;
    const type = clipType(recording.chunks[0]?.type, recording.recorder.mimeType, recording.format);
    const audio = new Blob(recording.chunks, { type });
    if (audio.size === 0) {
      this.set({ isRecordingAudio: false, recordingAudioStream: null });
      return;
    }
    const upload = new AbortController();
    this.upload = upload;
    this.set({ isRecordingAudio: false, recordingAudioStream: null, isTranscribing: true });
    try {
      const { text } = await this.env.transcribe({ audio, filename: uploadFileName(type), language: primaryLanguage(this.env.language()), signal: upload.signal });
      if (generation !== this.generation || upload.signal.aborted) return;
      if (text.trim() === '') return;
      if (recording.handler) recording.handler(text, upload.signal);
      else this.appendToDraft(text);
      this.target.focusInput();
    } catch (error) {
      if (generation !== this.generation || upload.signal.aborted || isAbortError(error)) return;
      if (isFetchError(error) && error.statusCode === 503) {
        this.set({ serviceUnavailable: true });
        this.env.alert(...SPEECH_TEXTS.dictationUnavailable());
      } else {
        this.env.alert(...SPEECH_TEXTS.transcriptionFailed());
      }
    } finally {
      if (this.upload === upload) {
        this.upload = null;
        this.set({ isTranscribing: false });
      }
    }
  }

  cancel(): void {
    this.generation += 1;
    this.stopAll();
    this.set({ isRecordingAudio: false, isTranscribing: false, recordingAudioStream: null });
  }

  private appendToDraft(text: string): void {
    this.target.setDraft(appendTranscript(this.target.getDraft(), text));
  }

  private stopAll(): void {
    const recording = this.recording;
    this.recording = null;
    if (recording) {
      clearTimeout(recording.timer);
      recording.chunks.length = 0;
      recording.recorder.ondataavailable = null;
      try {
        if (recording.recorder.state !== 'inactive') recording.recorder.stop();
      } catch {
        // Already stopped.
      }
      releaseStream(recording.stream);
    }
    this.upload?.abort();
    this.upload = null;
  }

  private set(patch: Partial<DictationState>): void {
    this.state = { ...this.state, ...patch };
    this.listeners.forEach((listener) => listener());
  }
}

// The last chunk arrives before the recorder reports that it stopped.
function stopRecorder(recorder: RecorderLike): Promise<void> {
  if (recorder.state === 'inactive') return Promise.resolve();
  return new Promise((resolve) => {
    recorder.onstop = () => resolve();
    try {
      recorder.stop();
    } catch {
      resolve();
    }
  });
}
