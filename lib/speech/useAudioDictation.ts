import { useCallback, useEffect, useLayoutEffect, useState, useSyncExternalStore } from 'react';

import { notifyComposer } from '@/lib/composer';

import { transcribeAudio } from './api';
import { browserDictationEnvironment, DictationController, type DictationEnvironment, type DictationTarget, type TranscriptHandler } from './dictation';
import { useSpeechCapabilities } from './queries';

export interface AudioDictationOptions extends Partial<DictationTarget> {
  captureTranscript?: () => TranscriptHandler | null | undefined;
  /** Tests give their own microphone, recorder and service. */
  environment?: DictationEnvironment;
}

export interface AudioDictation {
  handleStartAudioRecording(): void;
  /** Stops recording and transcribes the clip. */
  handleShowTranscript(): void;
  handleCancelAudioRecording(): void;
  isDictationAvailable: boolean;
  isRecordingAudio: boolean;
  isTranscribing: boolean;
  recordingAudioStream: MediaStream | null;
}

const noDraft: DictationTarget = { getDraft: () => '', setDraft: () => undefined, focusInput: () => undefined };

function defaultEnvironment(): DictationEnvironment {
  return browserDictationEnvironment(transcribeAudio, (title, message) => notifyComposer().alert(title, message));
}

/** Dictation for one screen: leaving the screen cancels whatever runs. */
export function useAudioDictation(options: AudioDictationOptions = {}): AudioDictation {
  const { isTranscriptionAvailable } = useSpeechCapabilities();
  const { environment, captureTranscript, getDraft, setDraft, focusInput } = options;
  const [controller] = useState(() => new DictationController(environment ?? defaultEnvironment(), noDraft));
  // The newest callbacks, for work that finishes after a render.
  useLayoutEffect(() => {
    controller.setTarget({
      captureTranscript,
      getDraft: getDraft ?? noDraft.getDraft,
      setDraft: setDraft ?? noDraft.setDraft,
      focusInput: focusInput ?? noDraft.focusInput,
    });
  });
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  useEffect(() => () => controller.cancel(), [controller]);

  const handleStartAudioRecording = useCallback(() => void controller.start(isTranscriptionAvailable), [controller, isTranscriptionAvailable]);
  const handleShowTranscript = useCallback(() => void controller.stopAndTranscribe(), [controller]);
  const handleCancelAudioRecording = useCallback(() => controller.cancel(), [controller]);

  return {
    handleStartAudioRecording,
    handleShowTranscript,
    handleCancelAudioRecording,
    isDictationAvailable: !state.serviceUnavailable && controller.isAvailable(isTranscriptionAvailable),
    isRecordingAudio: state.isRecordingAudio,
    isTranscribing: state.isTranscribing,
    recordingAudioStream: state.recordingAudioStream,
  };
}
