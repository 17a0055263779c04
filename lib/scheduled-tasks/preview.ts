import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';

import { previewScheduledTask, type PreviewRequest } from './api';
import { ScheduledTaskQueryKeys } from './keys';

// The editor's "Next run" line: the schedule is sent for a preview once it has stopped changing for a moment.

export const PREVIEW_DEBOUNCE_MS = 300;

/** The next runs of a schedule being edited; `request` null while the schedule is not complete. */
export function useSchedulePreview(workspaceId: string | null | undefined, request: PreviewRequest | null) {
  const text = request ? JSON.stringify(request) : '';
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text), PREVIEW_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const query = useQuery({
    queryKey: [...ScheduledTaskQueryKeys.all, 'preview', workspaceId ?? '', settled] as const,
    queryFn: ({ signal }) => previewScheduledTask(workspaceId ?? '', JSON.parse(settled) as PreviewRequest, signal),
    enabled: !!workspaceId && !!settled,
    staleTime: 30000,
    gcTime: 60000,
    retry: false,
    meta: { persist: false },
  });
  const current = settled === text;
  return {
    nextRun: current ? query.data?.nextRuns[0] : undefined,
    nextRuns: current ? (query.data?.nextRuns ?? []) : [],
    error: current ? query.error : null,
    /** Waiting for the schedule to settle or for the answer. */
    isPending: !!text && (!current || query.isFetching),
  };
}
