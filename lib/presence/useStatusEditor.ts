import { useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';

import { isFetchError } from '@/lib/api';
import { t } from '@/lib/i18n';

import { createStatus, deleteStatus, getOwnStatuses, updateStatus, type StatusFields } from './api';
import { deviceTimeZone, resolveStatusSchedule, SCHEDULE_ERROR_TEXTS, type StatusDuration } from './schedule';
import { UserStatusContext } from './statusContext';
import type { OwnerView, UserStatus } from './types';

export const STATUS_LIMIT = 5;
export const MAX_STATUS_TEXT = 255;
const OWNER_REFRESH_MS = 60000;
const MIN_REFRESH_DELAY_MS = 1000;

const TEXTS = {
  refreshFailed: 'Could not check saved statuses. Your draft is still here. Try refreshing again.',
  empty: 'Add status text or an emoji.',
  tooLong: 'Keep status text to 255 characters or fewer.',
  saveFailed: 'Could not save your status. Your draft is still here.',
  deleteFailed: 'Could not confirm deletion. Check the refreshed list before trying again.',
};
const tr = (key: keyof typeof TEXTS) => t(`status.${key}`, TEXTS[key]);

export interface StatusDraft extends StatusFields {
  savedAt?: string;
}

// A version-4 UUID, also where randomUUID is missing.
function newStatusId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function emptyDraft(): StatusDraft {
  return {
    statusId: newStatusId(),
    statusText: '',
    emojiUnicode: null,
    emojiWorkspaceId: null,
    emojiName: null,
    emojiVersionToken: null,
    startsAt: null,
    endsAt: null,
    timezone: deviceTimeZone(),
  };
}

const draftOf = (status: UserStatus): StatusDraft => ({ ...status });
const durationOf = (status: { endsAt: string | null } | null | undefined): StatusDuration => (status?.endsAt ? 'custom' : 'never');

// Outcomes a retry could duplicate or overwrite: the user must look at the saved list first.
function isUncertain(error: unknown): boolean {
  if (!isFetchError(error)) return true;
  const status = error.statusCode;
  return error.isNetworkError || status === undefined || status === 408 || status === 409 || status === 404 || status >= 500;
}

interface RawOwner {
  view: OwnerView;
  requestedAt: number;
}

// The owner view on the client's clock: ended statuses dropped, the current one only while it holds.
export function shownOwnerView(raw: RawOwner | null, now = Date.now()): OwnerView | null {
  if (!raw) return null;
  const serverNow = Date.parse(raw.view.serverNow);
  const offset = Number.isFinite(serverNow) ? serverNow - raw.requestedAt : 0;
  const serverTime = now + offset;
  const ended = (s: UserStatus | null) => !!s?.endsAt && Date.parse(s.endsAt) <= serverTime;
  const transition = raw.view.nextTransitionAt ? Date.parse(raw.view.nextTransitionAt) : NaN;
  const current = raw.view.status && !ended(raw.view.status) && !(transition <= serverTime) ? raw.view.status : null;
  return {
    serverNow: new Date(serverTime).toISOString(),
    status: current,
    statuses: (raw.view.statuses ?? []).filter((s) => !ended(s)),
    nextTransitionAt: raw.view.nextTransitionAt,
  };
}

export function useStatusEditor({ initialStatus, onSaved }: { initialStatus?: UserStatus | null; onSaved?: (view: OwnerView) => void } = {}) {
  const displayed = useContext(UserStatusContext);
  const [draft, setDraft] = useState<StatusDraft>(() => (initialStatus ? draftOf(initialStatus) : emptyDraft()));
  const [duration, setDuration] = useState<StatusDuration>(() => durationOf(initialStatus));
  const [savedStart, setSavedStart] = useState<string | null>(initialStatus?.startsAt ?? null);
  const [raw, setRaw] = useState<RawOwner | null>(null);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [refreshFailed, setRefreshFailed] = useState(false);
  const [recoveryRequired, setRecoveryRequired] = useState(false);
  const [management, setManagement] = useState(false);
  const [, setTick] = useState(0);

  const seq = useRef(0);
  const busy = useRef(false);
  const firstSuccess = useRef(false);
  const lastRefreshStart = useRef(0);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const refreshDisplayed = useCallback(() => {
    void displayed?.refreshStatuses().catch(() => undefined);
  }, [displayed]);

  const refreshOwner = useCallback(async ({ silent = false }: { silent?: boolean } = {}): Promise<OwnerView | null> => {
    if (silent && busy.current) return null;
    const mine = ++seq.current;
    const requestedAt = Date.now();
    lastRefreshStart.current = requestedAt;
    try {
      const view = await getOwnStatuses();
      if (!alive.current || mine !== seq.current) return null;
      setRaw({ view, requestedAt });
      setRefreshFailed(false);
      setLoading(false);
      if (!firstSuccess.current) {
        firstSuccess.current = true;
        if (!view.status) setManagement(true);
      }
      return view;
    } catch {
      if (!alive.current || mine !== seq.current) return null;
      setRefreshFailed(true);
      setLoading(false);
      setError(tr('refreshFailed'));
      return null;
    }
  }, []);

  useEffect(() => {
    // Its state changes come with the reply, not during this effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void refreshOwner();
    refreshDisplayed();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Timed refresh: at the next transition on the client's clock, else a minute after the last request.
  useEffect(() => {
    if (saving) return;
    const now = Date.now();
    const fallback = Math.max(raw?.requestedAt ?? 0, lastRefreshStart.current) + OWNER_REFRESH_MS;
    let at = fallback;
    if (raw?.view.nextTransitionAt) {
      const transition = raw.requestedAt + Date.parse(raw.view.nextTransitionAt) - Date.parse(raw.view.serverNow);
      if (Number.isFinite(transition) && transition > lastRefreshStart.current) at = Math.min(at, transition);
    }
    const timer = setTimeout(() => {
      setTick((n) => n + 1);
      void refreshOwner({ silent: true });
    }, Math.max(MIN_REFRESH_DELAY_MS, at - now));
    return () => clearTimeout(timer);
  }, [raw, saving, refreshOwner]);

  const owner = shownOwnerView(raw);
  const isEditing = draft.savedAt !== undefined;
  const latestStatus = raw?.view.statuses?.find((s) => s.statusId === draft.statusId) ?? null;
  const atLimit = !isEditing && (owner?.statuses.length ?? 0) >= STATUS_LIMIT;

  const selectDuration = useCallback((next: StatusDuration, { resetCustomStart = false }: { resetCustomStart?: boolean } = {}) => {
    setDuration(next);
    setDraft((d) => {
      if (next !== 'custom') return { ...d, startsAt: null, endsAt: null };
      return {
        ...d,
        startsAt: resetCustomStart ? null : d.startsAt,
        endsAt: d.endsAt ?? new Date(Date.now() + 3600000).toISOString(),
      };
    });
  }, []);

  const startFrom = useCallback((status: UserStatus | null) => {
    setDraft(status ? draftOf(status) : emptyDraft());
    setDuration(durationOf(status));
    setSavedStart(status?.startsAt ?? null);
    setError(null);
  }, []);

  const selectStatus = useCallback(
    (status: UserStatus) => {
      startFrom(status);
      setRecoveryRequired(false);
      setManagement(false);
    },
    [startFrom],
  );

  const save = useCallback(async () => {
    if (loading || saving || recoveryRequired || !owner || atLimit) return;
    const schedule = resolveStatusSchedule(duration, draft, new Date(), savedStart);
    if (!schedule.ok) {
      setError(t(`status.schedule.${schedule.error}`, SCHEDULE_ERROR_TEXTS[schedule.error]));
      return;
    }
    const text = draft.statusText.trim();
    const hasCustomEmoji = !!draft.emojiWorkspaceId && !!draft.emojiName;
    if (!text && !draft.emojiUnicode && !hasCustomEmoji) {
      setError(tr('empty'));
      return;
    }
    if ([...text].length > MAX_STATUS_TEXT) {
      setError(tr('tooLong'));
      return;
    }
    const { savedAt, ...rest } = draft;
    const fields: StatusFields = { ...rest, statusText: text, startsAt: schedule.startsAt, endsAt: schedule.endsAt, timezone: schedule.timezone };
    busy.current = true;
    setSaving(true);
    setError(null);
    const requestedAt = Date.now();
    try {
      const view = savedAt !== undefined ? await updateStatus(fields, savedAt) : await createStatus(fields);
      if (!alive.current) return;
      seq.current += 1;
      setRaw({ view, requestedAt });
      const saved = view.statuses?.find((s) => s.statusId === fields.statusId);
      if (saved) {
        setDraft(draftOf(saved));
        setSavedStart(saved.startsAt);
      }
      refreshDisplayed();
      onSaved?.(view);
    } catch (failure) {
      if (!alive.current) return;
      setError(failure instanceof Error && failure.message ? failure.message : tr('saveFailed'));
      if (isUncertain(failure)) {
        setRecoveryRequired(true);
        void refreshOwner();
        refreshDisplayed();
      }
    } finally {
      busy.current = false;
      if (alive.current) setSaving(false);
    }
  }, [loading, saving, recoveryRequired, owner, atLimit, duration, draft, savedStart, refreshDisplayed, onSaved, refreshOwner]);

  // Take the version someone else saved, and edit on from it.
  const useSavedVersion = useCallback(() => {
    if (!latestStatus) return;
    startFrom(latestStatus);
    setRecoveryRequired(false);
  }, [latestStatus, startFrom]);

  // Nothing was saved under this id: the same id may be sent again.
  const allowRetry = useCallback(() => {
    if (latestStatus || isEditing) return;
    setRecoveryRequired(false);
    setError(null);
  }, [latestStatus, isEditing]);

  const removeStatus = useCallback(
    async (statusId: string) => {
      if (loading || saving) return;
      busy.current = true;
      setSaving(true);
      setError(null);
      const requestedAt = Date.now();
      try {
        const view = await deleteStatus(statusId);
        if (!alive.current) return;
        seq.current += 1;
        setRaw({ view, requestedAt });
        if (statusId === draft.statusId) startFrom(null);
      } catch {
        if (!alive.current) return;
        setError(tr('deleteFailed'));
        const view = await refreshOwner();
        if (view && !view.statuses?.some((s) => s.statusId === statusId)) {
          setError(null);
          if (statusId === draft.statusId && isEditing) setRecoveryRequired(true);
        }
      } finally {
        busy.current = false;
        if (alive.current) setSaving(false);
        refreshDisplayed();
      }
    },
    [loading, saving, draft.statusId, isEditing, startFrom, refreshOwner, refreshDisplayed],
  );

  return useMemo(
    () => ({
      draft,
      setDraft,
      duration,
      selectDuration,
      customStart: duration === 'custom' ? draft.startsAt : null,
      loading,
      saving,
      error,
      owner,
      refreshFailed,
      recoveryRequired,
      latestStatus,
      isEditing,
      management,
      setManagement,
      selectStatus,
      removeStatus,
      atLimit,
      save,
      refreshOwner,
      useSavedVersion,
      allowRetry,
    }),
    [draft, duration, selectDuration, loading, saving, error, owner, refreshFailed, recoveryRequired, latestStatus, isEditing, management, selectStatus, removeStatus, atLimit, save, refreshOwner, useSavedVersion, allowRetry],
  );
}
