import { apiFetch } from '@/lib/api';

// The speech endpoints. Both paths are used as written: the service serves them without a version segment.

export const SPEECH_CAPABILITIES_PATH = '/api/speech/capabilities';
export const SPEECH_TRANSCRIBE_PATH = '/api/speech/transcribe';
export const TRANSCRIBE_TIMEOUT_MS = 120000;

export interface SpeechCapabilities {
  success: boolean;
  transcription: boolean;
}

export async function getSpeechCapabilities(signal?: AbortSignal): Promise<SpeechCapabilities> {
  const reply = await apiFetch<{ success?: unknown; transcription?: unknown } | null>(SPEECH_CAPABILITIES_PATH, { signal });
  return { success: reply?.success === true, transcription: reply?.transcription === true };
}

export interface TranscribeInput {
  audio: Blob;
  filename: string;
  /** Only sent when known. */
  language?: string;
  signal?: AbortSignal;
}

export async function transcribeAudio({ audio, filename, language, signal }: TranscribeInput): Promise<{ success: boolean; text: string }> {
  const form = new FormData();
  form.append('audio', audio, filename);
  if (language) form.append('language', language);
  const reply = await apiFetch<{ success?: unknown; text?: unknown } | null>(SPEECH_TRANSCRIBE_PATH, {
    method: 'POST',
    body: form,
    timeout: TRANSCRIBE_TIMEOUT_MS,
    signal,
  });
  return { success: reply?.success === true, text: typeof reply?.text === 'string' ? reply.text : '' };
}
