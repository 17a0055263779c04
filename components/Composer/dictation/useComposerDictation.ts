import { useCallback, type RefObject } from 'react';

import { useAudioDictation, type AudioDictation } from '@/lib/speech';

import { useMessageInputContext } from '../MessageInputContext';

// Dictation in the message composer: in the rich mode the editor takes the text as a new paragraph (and keeps it
// on screen when it cannot); in the plain mode it is added to the draft on a new line.

export function useComposerDictation(richEditor: RefObject<{ captureTranscript(text: string): boolean } | null>, rich: boolean): AudioDictation {
  const { message, setMessage, focusInput } = useMessageInputContext();
  const captureTranscript = useCallback(() => {
    if (!rich || !richEditor.current) return undefined;
    return (text: string) => {
      richEditor.current?.captureTranscript(text);
    };
  }, [rich, richEditor]);
  return useAudioDictation({ captureTranscript, getDraft: () => message, setDraft: setMessage, focusInput });
}
