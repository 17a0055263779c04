import React from 'react';
import { renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { FetchError } from '@/lib/api';

import { transcribeAudio } from './api';
import { DictationController, MAX_RECORDING_MS, type DictationEnvironment, type RecorderLike } from './dictation';
import { appendTranscript, clipType, pickRecorderFormat, primaryLanguage, uploadFileName } from './formats';
import { useSpeechCapabilities } from './queries';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

describe('formats and names', () => {
  it.each([
    ['audio/webm;codecs=opus', 'recording.webm'],
    ['audio/ogg; codecs=opus', 'recording.ogg'],
    ['AUDIO/MP4', 'recording.mp4'],
    ['audio/mpeg', 'recording.mp3'],
    ['audio/wav', 'recording.wav'],
    ['audio/x-unknown', 'recording.webm'],
    ['', 'recording.webm'],
  ])('a clip of type %j uploads as %s', (type, name) => {
    expect(uploadFileName(type)).toBe(name);
  });

  it.each([
    ['de-CH', 'de'],
    ['en', 'en'],
    ['zh-Hant-TW', 'zh'],
    ['', undefined],
    [undefined, undefined],
  ])('language %j sends %j', (tag, primary) => {
    expect(primaryLanguage(tag)).toBe(primary);
  });

  it.each([
    ['Hello  ', 'world', 'Hello\nworld'],
    ['Hello\n\n', 'world', 'Hello\nworld'],
    ['', 'world', 'world'],
    ['   ', 'world', 'world'],
  ])('draft %j with %j becomes %j', (draft, text, result) => {
    expect(appendTranscript(draft, text)).toBe(result);
  });

  it('takes the first supported recorder format, or leaves it to the recorder', () => {
    expect(pickRecorderFormat((type) => type === 'audio/mp4' || type === 'audio/mpeg')).toBe('audio/mp4');
    expect(pickRecorderFormat(() => false)).toBeUndefined();
    expect(pickRecorderFormat(undefined)).toBeUndefined();
    expect(clipType('', 'audio/ogg', 'audio/webm')).toBe('audio/ogg');
    expect(clipType(undefined, undefined, undefined)).toBe('audio/webm');
  });
});

describe('transcribeAudio', () => {
  it('posts the clip and the language as a form to the unversioned path, and reads the text', async () => {
    const seen: { url: string; body: FormData }[] = [];
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (url: string, init: RequestInit) => {
      seen.push({ url, body: init.body as FormData });
      return { status: 200, ok: true, text: async () => JSON.stringify({ success: true, text: 42 }) };
    });
    const audio = new Blob(['x'], { type: 'audio/webm' });
    await expect(transcribeAudio({ audio, filename: 'recording.webm', language: 'de' })).resolves.toEqual({ success: true, text: '' });
    await transcribeAudio({ audio, filename: 'recording.webm' });
    expect(seen[0].url).toBe('http://api.test/api/speech/transcribe');
    expect((seen[0].body.get('audio') as File).name).toBe('recording.webm');
    expect(seen[0].body.get('language')).toBe('de');
    expect(seen[1].body.has('language')).toBe(false);
  });
});

describe('useSpeechCapabilities', () => {
  it.each([
    ['the service offers transcription', 200, { success: true, transcription: true }, true],
    ['the service has none', 200, { success: true, transcription: false }, false],
    ['the request failed', 500, { detail: 'down' }, true],
  ])('%s', async (_name, status, body, available) => {
    (globalThis as { fetch: unknown }).fetch = jest.fn(async () => ({ status, ok: status < 400, text: async () => JSON.stringify(body) }));
    const client = new QueryClient();
    const { result } = renderHook(() => useSpeechCapabilities(), {
      wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>,
    });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.isTranscriptionAvailable).toBe(available);
  });
});

// A microphone and recorder that hand over one chunk when stopped, and a service the test answers.
function fixture(options: { chunk?: Blob; language?: string } = {}) {
  const tracks: { stop: jest.Mock }[] = [];
  const alerts: string[] = [];
  const uploads: { audio: Blob; filename: string; language?: string; signal: AbortSignal; answer(result: { text: string } | Error): void }[] = [];
  let micAnswer: ((stream: MediaStream) => void) | null = null;
  let deferMic = false;
  const stream = () => {
    const track = { stop: jest.fn() };
    tracks.push(track);
    return { getTracks: () => [track] } as unknown as MediaStream;
  };
  const env: DictationEnvironment = {
    canRecord: () => true,
    getUserMedia: () => (deferMic ? new Promise((resolve) => (micAnswer = resolve)) : Promise.resolve(stream())),
    isTypeSupported: (type) => type === 'audio/webm',
    createRecorder: (_stream, mimeType) => {
      const recorder: RecorderLike & { state: string } = {
        mimeType: '',
        state: 'inactive',
        ondataavailable: null,
        onstop: null,
        start: () => {
          recorder.state = 'recording';
        },
        stop: () => {
          recorder.state = 'inactive';
          recorder.ondataavailable?.({ data: options.chunk ?? new Blob(['voice'], { type: mimeType }) });
          recorder.onstop?.();
        },
      };
      return recorder;
    },
    language: () => options.language ?? 'de-CH',
    transcribe: (input) =>
      new Promise((resolve, reject) => uploads.push({ ...input, answer: (result) => (result instanceof Error ? reject(result) : resolve(result)) })),
    alert: (title) => alerts.push(title),
  };
  let draft = 'Hello  ';
  const focus = jest.fn();
  const controller = new DictationController(env, { getDraft: () => draft, setDraft: (text) => (draft = text), focusInput: focus });
  return {
    controller,
    env,
    tracks,
    alerts,
    uploads,
    focus,
    draft: () => draft,
    deferMicrophone: () => (deferMic = true),
    grantMicrophone: () => micAnswer?.(stream()),
  };
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

describe('DictationController', () => {
  afterEach(() => jest.useRealTimers());

  it('stops by itself after five minutes and adds the text to the draft on a new line', async () => {
    jest.useFakeTimers();
    const f = fixture();
    await f.controller.start(true);
    expect(f.controller.getSnapshot().isRecordingAudio).toBe(true);
    jest.advanceTimersByTime(MAX_RECORDING_MS - 1);
    expect(f.uploads).toHaveLength(0);
    jest.advanceTimersByTime(1);
    await flush();
    expect(f.uploads).toHaveLength(1);
    expect(f.uploads[0]).toMatchObject({ filename: 'recording.webm', language: 'de' });
    expect(f.tracks[0].stop).toHaveBeenCalled();
    expect(f.controller.getSnapshot()).toMatchObject({ isRecordingAudio: false, isTranscribing: true });
    f.uploads[0].answer({ text: 'world' });
    await flush();
    expect(f.draft()).toBe('Hello\nworld');
    expect(f.focus).toHaveBeenCalled();
    expect(f.controller.getSnapshot().isTranscribing).toBe(false);
  });

  it.each([
    ['a 503 turns dictation off for the screen', new FetchError('no', { statusCode: 503 }), 'Dictation unavailable', true],
    ['another failure only tells the user', new FetchError('bad', { statusCode: 500 }), 'Transcription failed', false],
  ])('%s', async (_name, error, alert, off) => {
    const f = fixture();
    await f.controller.start(true);
    const done = f.controller.stopAndTranscribe();
    await flush();
    f.uploads[0].answer(error);
    await done;
    expect(f.alerts).toEqual([alert]);
    expect(f.controller.isAvailable(true)).toBe(!off);
    expect(f.draft()).toBe('Hello  ');
  });

  it('a cancel during transcription aborts it and shows nothing', async () => {
    const f = fixture();
    await f.controller.start(true);
    const done = f.controller.stopAndTranscribe();
    await flush();
    f.controller.cancel();
    expect(f.uploads[0].signal.aborted).toBe(true);
    f.uploads[0].answer({ text: 'late' });
    await done;
    expect(f.draft()).toBe('Hello  ');
    expect(f.alerts).toEqual([]);
  });

  it('a start overtaken by a cancel releases its microphone and records nothing', async () => {
    const f = fixture();
    f.deferMicrophone();
    const started = f.controller.start(true);
    f.controller.cancel();
    f.grantMicrophone();
    await started;
    expect(f.tracks[0].stop).toHaveBeenCalled();
    expect(f.controller.getSnapshot().isRecordingAudio).toBe(false);
  });

  it('hands the text to a captured handler, and starts nothing when the capture declines', async () => {
    const f = fixture();
    const handler = jest.fn();
    f.controller.setTarget({ captureTranscript: () => handler, getDraft: () => '', setDraft: jest.fn(), focusInput: jest.fn() });
    await f.controller.start(true);
    const done = f.controller.stopAndTranscribe();
    await flush();
    f.uploads[0].answer({ text: 'dictated' });
    await done;
    expect(handler).toHaveBeenCalledWith('dictated', expect.any(AbortSignal));

    f.controller.setTarget({ captureTranscript: () => null, getDraft: () => '', setDraft: jest.fn(), focusInput: jest.fn() });
    await f.controller.start(true);
    expect(f.controller.getSnapshot().isRecordingAudio).toBe(false);
    expect(f.tracks).toHaveLength(1);
  });

  it('an empty clip or a blank text ends quietly', async () => {
    const f = fixture({ chunk: new Blob([]) });
    await f.controller.start(true);
    await f.controller.stopAndTranscribe();
    expect(f.uploads).toHaveLength(0);
    expect(f.controller.getSnapshot()).toMatchObject({ isRecordingAudio: false, isTranscribing: false });

    const g = fixture();
    await g.controller.start(true);
    const done = g.controller.stopAndTranscribe();
    await flush();
    g.uploads[0].answer({ text: '  \n' });
    await done;
    expect(g.draft()).toBe('Hello  ');
    expect(g.alerts).toEqual([]);
  });

  it('refuses to start without transcription or a recorder', async () => {
    const f = fixture();
    await f.controller.start(false);
    const g = fixture();
    g.env.canRecord = () => false;
    await g.controller.start(true);
    expect([...f.alerts, ...g.alerts]).toEqual(['Audio recording unavailable', 'Audio recording unavailable']);
    expect(f.tracks.length + g.tracks.length).toBe(0);
  });
});
