import { useCallback, useContext, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useInfiniteQuery, useQuery, useQueryClient, type InfiniteData, type Query } from '@tanstack/react-query';

import { isFetchError } from '@/lib/api';
import { RQ_NON_PERSISTED_GC_TIME_MS, setNonPersistedQueryData } from '@/lib/query';
import { RealtimeContext } from '@/lib/realtime';
import { UserStore } from '@/lib/storage';

import { commandsUnavailableError, getAgentOutputFile, getAgentOutputs, getAgentSession, isSessionVersionError, postAgentSessionCommand } from './api';
import { commandRequestId, forgetCommandRequestId, type AgentSessionCommand } from './commands';
import { AgentSessionKeys } from './keys';
import { OUTPUT_HISTORY_BUDGET, OUTPUT_PAGE_SIZE, type AgentOutputFile, type AgentOutputPage } from './outputs';
import { AGENT_SESSION_VERSION, isSessionTerminal, type AgentSession, type AgentSessionSnapshot } from './session';

// HTTP hooks of one agent session: the polled record, its commands, and its saved outputs. None of them is
// persisted: a session's state is only worth showing fresh.

export const SESSION_POLL_INTERVAL_MS = 30000;
export const SESSION_STALE_MS = 1000;
export const TERMINAL_SESSION_STALE_MS = 300000;
export const SESSION_GC_MS = 300000;
export const OUTPUTS_STALE_MS = 1000;
/** Audio, video and PDF files are renewed this long before their signed URL expires. */
export const OUTPUT_FILE_RENEW_BEFORE_MS = 120000;
/** Without an expiry, a renewable file is renewed this long after it was fetched. */
export const OUTPUT_FILE_RENEW_AFTER_MS = 420000;
export const OUTPUT_FILE_OVERDUE_RETRY_MS = 1000;
export const OUTPUT_FILE_FAILED_RETRY_MS = 60000;

const NON_PERSISTED = { persist: false } as const;

type SessionRef = Pick<AgentSession, 'version' | 'workspaceId' | 'sessionId' | 'outputCursor' | 'state'>;

function readUserId(): string | undefined {
  try {
    const id = UserStore.getItem()?.id;
    return typeof id === 'string' && id !== '' ? id : undefined;
  } catch {
    return undefined;
  }
}
const subscribeUser = (listener: () => void) => UserStore.subscribe(() => listener());
const noUser = () => undefined;

/** The signed-in user's id, kept current. */
export function useCurrentUserId(): string | undefined {
  return useSyncExternalStore(subscribeUser, readUserId, noUser);
}

/** A version error or a client error other than a time-out or rate limit: polling again would not help. */
export function isFinalSessionError(error: unknown): boolean {
  if (isSessionVersionError(error)) return true;
  const status = isFetchError(error) ? error.statusCode : undefined;
  return status !== undefined && status >= 400 && status < 500 && status !== 408 && status !== 429;
}

const isEventOf = (data: unknown, event: string): data is Record<string, unknown> =>
  !!data && typeof data === 'object' && (data as Record<string, unknown>).event === event;

/** The session record, polled until it ends. */
export function useAgentSession(record: SessionRef | null | undefined, enabled = true) {
  const userId = useCurrentUserId();
  const queryClient = useQueryClient();
  const workspaceId = record?.workspaceId ?? '';
  const sessionId = record?.sessionId ?? '';
  const key = AgentSessionKeys.session(userId ?? '', workspaceId, sessionId);
  const active = enabled && !!userId && record?.version === AGENT_SESSION_VERSION && !!workspaceId && !!sessionId;

  const query = useQuery<AgentSessionSnapshot>({
    queryKey: key,
    queryFn: ({ signal }) => getAgentSession(workspaceId, sessionId, signal),
    enabled: active,
    staleTime: (q) => (isSessionTerminal(q.state.data?.state) ? TERMINAL_SESSION_STALE_MS : SESSION_STALE_MS),
    gcTime: SESSION_GC_MS,
    retry: false,
    meta: NON_PERSISTED,
    refetchInterval: (q: Query<AgentSessionSnapshot>) => {
      if (q.state.status === 'error') return isFinalSessionError(q.state.error) ? false : SESSION_POLL_INTERVAL_MS;
      return isSessionTerminal(q.state.data?.state) ? false : SESSION_POLL_INTERVAL_MS;
    },
    refetchIntervalInBackground: false,
  });

  // A copy that has seen more output than the fetched record means the record is behind.
  const passedCursor = record?.outputCursor;
  const fetchedCursor = query.data?.outputCursor;
  const { refetch } = query;
  useEffect(() => {
    if (!active || typeof passedCursor !== 'number' || typeof fetchedCursor !== 'number') return;
    if (passedCursor > fetchedCursor) void refetch();
  }, [active, passedCursor, fetchedCursor, refetch]);

  // A new title is not in the record the service pushes: the first title event of this session reads it again.
  const realtime = useContext(RealtimeContext);
  const titleSeen = useRef(false);
  const keyJson = JSON.stringify(key);
  useEffect(() => {
    if (!realtime || !active) return undefined;
    const queryKey = JSON.parse(keyJson) as unknown[];
    const handler = (_streamKey: string, data: unknown) => {
      if (titleSeen.current || !isEventOf(data, 'agent_session_title')) return;
      const session = (data.agentSession ?? data) as Record<string, unknown>;
      if (session.workspaceId !== workspaceId || session.sessionId !== sessionId) return;
      titleSeen.current = true;
      void queryClient.cancelQueries({ queryKey }).then(() => queryClient.invalidateQueries({ queryKey }));
    };
    realtime.addEventHandler(handler);
    return () => realtime.removeEventHandler(handler);
  }, [realtime, active, keyJson, workspaceId, sessionId, queryClient]);

  return query;
}

/** Sends commands to a session; a retried command reuses its request id until one succeeds. */
export function useAgentSessionCommand(record: Pick<AgentSession, 'version' | 'workspaceId' | 'sessionId'> | null | undefined) {
  const userId = useCurrentUserId();
  const queryClient = useQueryClient();
  const version = record?.version;
  const workspaceId = record?.workspaceId;
  const sessionId = record?.sessionId;
  return useCallback(
    async (command: AgentSessionCommand): Promise<AgentSessionSnapshot> => {
      if (version !== AGENT_SESSION_VERSION || !workspaceId || !sessionId) throw commandsUnavailableError();
      const queryKey = AgentSessionKeys.session(userId ?? '', workspaceId, sessionId);
      const requestId = commandRequestId(workspaceId, sessionId, command);
      await queryClient.cancelQueries({ queryKey });
      const reply = await postAgentSessionCommand(workspaceId, sessionId, { ...command, version: AGENT_SESSION_VERSION, requestId });
      forgetCommandRequestId(workspaceId, sessionId, command);
      await queryClient.cancelQueries({ queryKey });
      setNonPersistedQueryData(queryClient, queryKey, reply);
      if (reply.state === 'paused' && (reply.unsettledInvocations ?? 0) > 0 && !reply.resumeAvailable) {
        void queryClient.invalidateQueries({ queryKey });
      }
      void queryClient.invalidateQueries({ queryKey: AgentSessionKeys.tasks(userId ?? '', workspaceId) });
      return reply;
    },
    [version, workspaceId, sessionId, userId, queryClient],
  );
}

type OutputsRef = Pick<AgentSession, 'version' | 'workspaceId' | 'sessionId' | 'outputCursor'>;

const outputsEnabled = (record: OutputsRef | null | undefined, userId: string | undefined) =>
  !!userId && record?.version === AGENT_SESSION_VERSION && !!record.workspaceId && !!record.sessionId;

/** One page of outputs after a cursor. */
export function useAgentOutputs(record: OutputsRef | null | undefined, after: number, enabled = true) {
  const userId = useCurrentUserId();
  const workspaceId = record?.workspaceId ?? '';
  const sessionId = record?.sessionId ?? '';
  return useQuery<AgentOutputPage>({
    queryKey: AgentSessionKeys.outputs(userId ?? '', workspaceId, sessionId, after),
    queryFn: ({ signal }) => getAgentOutputs(workspaceId, sessionId, after, OUTPUT_PAGE_SIZE, signal),
    enabled: enabled && outputsEnabled(record, userId),
    staleTime: OUTPUTS_STALE_MS,
    gcTime: 0,
    retry: false,
    meta: NON_PERSISTED,
  });
}

export interface OutputPageParam {
  after: number;
  limit: number;
}

/** The size of the next page: loads stop on multiples of the budget step. */
export function outputPageLimit(loaded: number): number {
  return Math.min(OUTPUT_PAGE_SIZE, OUTPUT_HISTORY_BUDGET - (loaded % OUTPUT_HISTORY_BUDGET));
}

const loadedCount = (pages: readonly AgentOutputPage[]) => pages.reduce((sum, page) => sum + page.items.length, 0);

/** Where the page after the last one starts, or nothing when the history is complete. */
export function nextOutputPageParam(
  lastPage: AgentOutputPage,
  pages: readonly AgentOutputPage[],
  lastParam: OutputPageParam,
  recordCursor: number | undefined,
): OutputPageParam | undefined {
  if (lastPage.items.length === 0) return undefined;
  const next = lastPage.nextCursor;
  if (!Number.isFinite(next) || next <= lastParam.after) return undefined;
  if (typeof recordCursor === 'number' && next >= recordCursor) return undefined;
  return { after: next, limit: outputPageLimit(loadedCount(pages)) };
}

/** Every saved output from the start, loaded in steps of the budget. */
export function useAgentOutputHistory(record: OutputsRef | null | undefined) {
  const userId = useCurrentUserId();
  const workspaceId = record?.workspaceId ?? '';
  const sessionId = record?.sessionId ?? '';
  const recordCursor = record?.outputCursor;
  const enabled = outputsEnabled(record, userId);
  const scope = JSON.stringify([userId, workspaceId, sessionId]);
  const [budget, setBudget] = useState({ scope, value: OUTPUT_HISTORY_BUDGET });
  const currentBudget = budget.scope === scope ? budget.value : OUTPUT_HISTORY_BUDGET;

  const query = useInfiniteQuery<AgentOutputPage, Error, InfiniteData<AgentOutputPage, OutputPageParam>, readonly unknown[], OutputPageParam>({
    queryKey: AgentSessionKeys.outputHistory(userId ?? '', workspaceId, sessionId),
    queryFn: ({ pageParam, signal }) => getAgentOutputs(workspaceId, sessionId, pageParam.after, pageParam.limit, signal),
    initialPageParam: { after: 0, limit: OUTPUT_PAGE_SIZE },
    getNextPageParam: (lastPage, pages, lastParam) => nextOutputPageParam(lastPage, pages, lastParam, recordCursor),
    enabled,
    staleTime: Infinity,
    gcTime: SESSION_GC_MS,
    retry: false,
    meta: NON_PERSISTED,
  });

  const pages = query.data?.pages;
  const items = useMemo(() => (pages ?? []).flatMap((page) => page.items), [pages]);
  const loaded = items.length;
  const { hasNextPage, isFetching, isError, fetchNextPage: fetchPage } = query;

  useEffect(() => {
    if (!enabled || !hasNextPage || isFetching || isError || loaded >= currentBudget) return;
    void fetchPage();
  }, [enabled, hasNextPage, isFetching, isError, loaded, currentBudget, fetchPage]);

  const fetchNextPage = useCallback(() => {
    setBudget({ scope, value: loaded + OUTPUT_HISTORY_BUDGET });
    if (isError) void fetchPage();
  }, [scope, loaded, isError, fetchPage]);

  return { ...query, items, budget: currentBudget, hasMore: !!hasNextPage, fetchNextPage };
}

/** A function that reads an output file's signed URL. */
export function useAgentOutputFile(record: Pick<AgentSession, 'workspaceId' | 'sessionId'> | null | undefined) {
  const workspaceId = record?.workspaceId;
  const sessionId = record?.sessionId;
  return useCallback(
    async (sequence: number, name: string): Promise<string> => {
      if (!workspaceId || !sessionId) throw commandsUnavailableError();
      const reply = await getAgentOutputFile(workspaceId, sessionId, sequence, name);
      return reply.url;
    },
    [workspaceId, sessionId],
  );
}

/** Audio, video and PDF files are played or paged from their URL, so it must stay valid while shown. */
export function isRenewedOutputFile(mime: string | null | undefined): boolean {
  const type = (mime ?? '').toLowerCase();
  return type.startsWith('audio/') || type.startsWith('video/') || type === 'application/pdf';
}

/** How long until a renewable file reply is fetched again; false when it is not renewed. */
export function outputFileRenewalDelay(
  reply: AgentOutputFile | undefined,
  state: { fetchedAt: number; fetching: boolean; failed: boolean },
  now: number,
): number | false {
  if (!reply || state.fetching || !isRenewedOutputFile(reply.mime)) return false;
  const expires = reply.signedUrlExpiresAt ? Date.parse(reply.signedUrlExpiresAt) : NaN;
  const due = Number.isFinite(expires) ? expires - OUTPUT_FILE_RENEW_BEFORE_MS : state.fetchedAt + OUTPUT_FILE_RENEW_AFTER_MS;
  const delay = due - now;
  if (delay > 0) return delay;
  return state.failed ? OUTPUT_FILE_FAILED_RETRY_MS : OUTPUT_FILE_OVERDUE_RETRY_MS;
}

/** One output file's reply, kept fresh while audio, video or a PDF is shown. */
export function useAgentOutputPreview(session: { workspaceId?: string | null; sessionId?: string | null }, sequence: number, name: string | null | undefined) {
  const userId = useCurrentUserId();
  const workspaceId = session.workspaceId ?? '';
  const sessionId = session.sessionId ?? '';
  const fileName = name ?? '';
  return useQuery<AgentOutputFile>({
    queryKey: AgentSessionKeys.outputFile(userId ?? '', workspaceId, sessionId, sequence, fileName),
    queryFn: ({ signal }) => getAgentOutputFile(workspaceId, sessionId, sequence, fileName, signal),
    enabled: !!userId && !!workspaceId && !!sessionId && sequence > 0 && !!fileName,
    staleTime: Infinity,
    gcTime: RQ_NON_PERSISTED_GC_TIME_MS,
    retry: false,
    meta: NON_PERSISTED,
    refetchInterval: (q: Query<AgentOutputFile>) =>
      outputFileRenewalDelay(
        q.state.data,
        { fetchedAt: q.state.dataUpdatedAt, fetching: q.state.fetchStatus === 'fetching', failed: q.state.fetchFailureCount > 0 },
        Date.now(),
      ),
    refetchIntervalInBackground: true,
  });
}
