import { queryOptions, useQuery } from '@tanstack/react-query';

import { getSpeechCapabilities } from './api';

export const SpeechQueryKeys = {
  capabilities: () => ['speech', 'capabilities'] as const,
};

// Asked once per run; the answer is kept for a while after the last composer lets go of it.
export const SPEECH_CAPABILITIES_GC_MS = 300000;

export function speechCapabilitiesQuery() {
  return queryOptions({
    queryKey: SpeechQueryKeys.capabilities(),
    queryFn: ({ signal }) => getSpeechCapabilities(signal),
    staleTime: Infinity,
    gcTime: SPEECH_CAPABILITIES_GC_MS,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    meta: { persist: false },
  });
}

/** Transcription counts as available when the service says so, and when it could not be asked (it decides per clip). */
export function useSpeechCapabilities(): { isTranscriptionAvailable: boolean; isLoading: boolean } {
  const query = useQuery(speechCapabilitiesQuery());
  return { isTranscriptionAvailable: query.isError || query.data?.transcription === true, isLoading: query.isLoading };
}
