import { t } from '@/lib/i18n';

// The alerts dictation shows, as title and message.

export const SPEECH_TEXTS = {
  recordingUnavailable: () => [
    t('chats:speech.recordingUnavailable.title', 'Audio recording unavailable'),
    t('chats:speech.recordingUnavailable.message', 'Audio recording is not available in this environment.'),
  ],
  microphoneFailed: () => [
    t('chats:speech.microphoneFailed.title', 'Microphone access failed'),
    t('chats:speech.microphoneFailed.message', 'Check your microphone permissions and try again.'),
  ],
  dictationUnavailable: () => [
    t('chats:speech.dictationUnavailable.title', 'Dictation unavailable'),
    t('chats:speech.dictationUnavailable.message', 'Dictation is not configured on this server.'),
  ],
  transcriptionFailed: () => [
    t('chats:speech.transcriptionFailed.title', 'Transcription failed'),
    t('chats:speech.transcriptionFailed.message', 'Your recording could not be transcribed. Please try again.'),
  ],
} satisfies Record<string, () => [string, string]>;
