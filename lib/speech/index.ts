export { getSpeechCapabilities, transcribeAudio, SPEECH_CAPABILITIES_PATH, SPEECH_TRANSCRIBE_PATH, TRANSCRIBE_TIMEOUT_MS, type SpeechCapabilities, type TranscribeInput } from './api';
export { appendTranscript, clipType, pickRecorderFormat, primaryLanguage, RECORDER_FORMATS, uploadFileName } from './formats';
export {
  browserDictationEnvironment,
  DictationController,
  MAX_RECORDING_MS,
  type DictationEnvironment,
  type DictationState,
  type DictationTarget,
  type RecorderLike,
  type TranscriptHandler,
} from './dictation';
export { SpeechQueryKeys, speechCapabilitiesQuery, useSpeechCapabilities } from './queries';
export { SPEECH_TEXTS } from './texts';
export { useAudioDictation, type AudioDictation, type AudioDictationOptions } from './useAudioDictation';
