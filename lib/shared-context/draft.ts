import { useQueryClient, type QueryClient, type QueryKey, type UseQueryResult } from '@tanstack/react-query';
import { useMemo, useRef, useState } from 'react';

import * as api from './api';
import {
  canAddFact,
  contextSaveErrorText,
  factsEditBody,
  factsUnchanged,
  instructionsUnchanged,
  isRevisionConflict,
  reloadedNoticeText,
  toFactDrafts,
  tooManyFactsText,
  unloadedNoticeText,
  withNewFact,
} from './facts';
import { SharedContextQueryKeys as Keys } from './keys';
import { usePersonalContext, useRoomFacts, useRoomInstructions, useWorkspaceContext } from './queries';
import { MAX_EDITED_FACTS, type ContextFacts, type ContextInstructions, type ContextTarget, type FactDraft, type FactsTarget, type InstructionsTarget, type PersonalContext } from './types';

// A revision-checked editor of one context record. The edit remembers the version it started from and saves
// against that revision; a 409 never overwrites: the latest version is shown and the rejected text can be brought
// back to be saved over it.


export type SaveOutcome = 'unchanged' | 'saved' | 'stale' | 'failed';
export type ConflictNotice = 'reloaded' | 'unloaded';

export interface ContextDraft<V> {
  /** The version on the service (as cached), if loaded. */
  record: { value: V; revision: number } | undefined;
  isLoading: boolean;
  loadError: unknown;
  /** Asks the service for the record again. */
  reload: () => void;
  value: V;
  setValue: (value: V) => void;
  /** Whether the user has edited since the last load or save. */
  touched: boolean;
  /** Whether a save would send anything. */
  changed: boolean;
  saving: boolean;
  save: () => Promise<SaveOutcome>;
  /** Drops the edit and follows the service's version again. */
  reset: () => void;
  error: string | null;
  notice: ConflictNotice | null;
  noticeText: string | null;
  /** Puts the text rejected by a conflict back, to be saved against the latest revision. */
  restore: () => void;
  canRestore: boolean;
}

export interface FactsContextDraft extends ContextDraft<FactDraft[]> {
  canAddFact: boolean;
  addFact: (text?: string, subject?: string | null) => boolean;
  updateFact: (index: number, text: string) => void;
  removeFact: (index: number) => void;
}

interface Adapter<R, V> {
  query: UseQueryResult<unknown>;
  key: QueryKey;
  /** The record inside the cached query data. */
  pick: (data: unknown) => R | undefined;
  /** Cached data with the record replaced. */
  put: (data: unknown, record: R) => unknown;
  valueOf: (record: R) => V;
  unchanged: (base: R, value: V) => boolean;
  send: (value: V, revision: number) => Promise<R>;
  afterSave: (queryClient: QueryClient) => Promise<unknown> | void;
  /** Refuses an edit before sending it; the text is shown. */
  refuse?: (value: V) => string | null;
}

function useRecordDraft<R extends { revision: number }, V>(adapter: Adapter<R, V>): ContextDraft<V> {
  const queryClient = useQueryClient();
  const record = adapter.pick(adapter.query.data);
  const [edit, setEdit] = useState<{ base: R; value: V } | null>(null);
  const [conflict, setConflict] = useState<{ rejected: V; revision: number; loadFailed: boolean } | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const savingRef = useRef(false);

  // Once a version other than the rejected edit's arrives, it is shown and the rejected text waits for "Restore my edit".
  const reloaded = !!conflict && !!record && record.revision !== conflict.revision;
  const notice: ConflictNotice | null = reloaded ? 'reloaded' : conflict?.loadFailed ? 'unloaded' : null;
  const current = reloaded ? null : edit;
  const value = current ? current.value : record ? adapter.valueOf(record) : undefined;

  const setValue = (next: V) => {
    setError(null);
    if (reloaded) {
      // Editing the latest version: the rejected text is given up.
      setConflict(null);
      setEdit(record ? { base: record, value: next } : null);
      return;
    }
    const from = edit?.base ?? record;
    if (from) setEdit({ base: from, value: next });
  };

  const save = async (): Promise<SaveOutcome> => {
    if (savingRef.current || !current) return 'unchanged';
    if (adapter.unchanged(current.base, current.value)) return 'unchanged';
    const refusal = adapter.refuse?.(current.value);
    if (refusal) {
      setError(refusal);
      return 'failed';
    }
    const { key, pick, put } = adapter;
    savingRef.current = true;
    setSaving(true);
    setError(null);
    try {
      const saved = await adapter.send(current.value, current.base.revision);
      // Keep whichever is newer: a refresh may already have brought a later revision.
      queryClient.setQueryData(key, (data: unknown) => {
        const cached = pick(data);
        return cached && cached.revision > saved.revision ? data : put(data, saved);
      });
      setEdit(null);
      setConflict(null);
      await adapter.afterSave(queryClient);
      return 'saved';
    } catch (e) {
      if (!isRevisionConflict(e)) {
        setError(contextSaveErrorText(e));
        return 'failed';
      }
      const startedFrom = current.base.revision;
      setConflict({ rejected: current.value, revision: startedFrom, loadFailed: false });
      await queryClient.invalidateQueries({ queryKey: key }).catch(() => undefined);
      const latest = pick(queryClient.getQueryData(key));
      if (!latest || latest.revision === startedFrom) setConflict((c) => (c ? { ...c, loadFailed: true } : c));
      return 'stale';
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const restore = () => {
    if (!reloaded || !conflict || !record) return;
    setEdit({ base: record, value: conflict.rejected });
    setConflict(null);
  };

  const reset = () => {
    setEdit(null);
    setConflict(null);
    setError(null);
  };

  return {
    record: record ? { value: adapter.valueOf(record), revision: record.revision } : undefined,
    isLoading: adapter.query.isLoading,
    loadError: adapter.query.error,
    reload: () => void adapter.query.refetch(),
    value: value as V,
    setValue,
    touched: !!current,
    changed: !!current && !adapter.unchanged(current.base, current.value),
    saving,
    save,
    reset,
    error,
    notice,
    noticeText: notice === 'reloaded' ? reloadedNoticeText() : notice === 'unloaded' ? unloadedNoticeText() : null,
    restore,
    canRestore: notice === 'reloaded',
  };
}

const instructionsRules = {
  valueOf: (r: ContextInstructions) => r.text ?? '',
  unchanged: (b: ContextInstructions, v: string) => instructionsUnchanged(b.text ?? '', v),
};
const factsRules = {
  valueOf: (r: ContextFacts) => toFactDrafts(r.facts ?? []),
  unchanged: (b: ContextFacts, v: FactDraft[]) => factsUnchanged(b.facts ?? [], v),
  refuse: (v: FactDraft[]) => (v.length > MAX_EDITED_FACTS ? tooManyFactsText() : null),
};

const whole = <R>(data: unknown) => data as R | undefined;
const replaced = <R>(_data: unknown, record: R) => record;
const personalPart =
  <K extends 'instructions' | 'privateFacts' | 'sharedFacts'>(part: K) =>
  ({
    pick: (data: unknown) => (data as PersonalContext | undefined)?.[part] as PersonalContext[K] | undefined,
    put: (data: unknown, record: PersonalContext[K]) => (data ? { ...(data as PersonalContext), [part]: record } : data),
  });
const workspacePart = <K extends 'instructions' | 'facts'>(part: K) => ({
  pick: (data: unknown) => (data as { [P in K]?: ContextInstructions & ContextFacts } | undefined)?.[part],
  put: (data: unknown, record: unknown) => (data ? { ...(data as object), [part]: record } : data),
});

function useInstructionsAdapter(target: InstructionsTarget, enabled: boolean): Adapter<ContextInstructions, string> {
  const roomId = target.scope === 'room' ? target.roomId : null;
  const workspaceId = target.scope !== 'room' ? target.workspaceId : null;
  const room = useRoomInstructions(roomId, enabled && target.scope === 'room');
  const personal = usePersonalContext(workspaceId, enabled && target.scope === 'personal');
  const workspace = useWorkspaceContext(workspaceId, enabled && target.scope === 'workspace');
  if (target.scope === 'room') {
    return {
      ...instructionsRules,
      query: room,
      key: Keys.roomInstructions(target.roomId),
      pick: whole<ContextInstructions>,
      put: replaced,
      send: (text, revision) => api.putRoomInstructions(target.roomId, { text: text.trim(), revision }),
      afterSave: () => undefined,
    };
  }
  if (target.scope === 'personal') {
    return {
      ...instructionsRules,
      ...personalPart('instructions'),
      query: personal,
      key: Keys.personal(target.workspaceId),
      send: (text, revision) => api.putPersonalInstructions(target.workspaceId, { text: text.trim(), revision }),
      afterSave: () => undefined,
    };
  }
  return {
    ...instructionsRules,
    ...(workspacePart('instructions') as Pick<Adapter<ContextInstructions, string>, 'pick' | 'put'>),
    query: workspace,
    key: Keys.workspace(target.workspaceId),
    send: (text, revision) => api.putWorkspaceInstructions(target.workspaceId, { text: text.trim(), revision }),
    afterSave: (qc) => qc.invalidateQueries({ queryKey: Keys.workspace(target.workspaceId) }),
  };
}

function useFactsAdapter(target: FactsTarget, enabled: boolean): Adapter<ContextFacts, FactDraft[]> {
  const roomId = target.scope === 'room' ? target.roomId : null;
  const workspaceId = target.scope !== 'room' ? target.workspaceId : null;
  const room = useRoomFacts(roomId, enabled && target.scope === 'room');
  const personal = usePersonalContext(workspaceId, enabled && target.scope === 'personal');
  const workspace = useWorkspaceContext(workspaceId, enabled && target.scope === 'workspace');
  if (target.scope === 'room') {
    return {
      ...factsRules,
      query: room,
      key: Keys.roomFacts(target.roomId),
      pick: whole<ContextFacts>,
      put: replaced,
      send: (facts, revision) => api.putRoomFacts(target.roomId, { facts: factsEditBody(facts), revision }),
      afterSave: (qc) => qc.invalidateQueries({ queryKey: Keys.roomMemory(target.roomId) }),
    };
  }
  if (target.scope === 'personal') {
    const part = target.kind === 'privateFacts' ? 'privateFacts' : 'sharedFacts';
    const send = part === 'privateFacts' ? api.putPrivateFacts : api.putSharedFacts;
    return {
      ...factsRules,
      ...personalPart(part),
      query: personal,
      key: Keys.personal(target.workspaceId),
      send: (facts, revision) => send(target.workspaceId, { facts: factsEditBody(facts), revision }),
      // The memory is part of the personal record: refetching it refreshes the memory.
      afterSave: (qc) => qc.invalidateQueries({ queryKey: Keys.personal(target.workspaceId) }),
    };
  }
  return {
    ...factsRules,
    ...(workspacePart('facts') as Pick<Adapter<ContextFacts, FactDraft[]>, 'pick' | 'put'>),
    query: workspace,
    key: Keys.workspace(target.workspaceId),
    send: (facts, revision) => api.putWorkspaceFacts(target.workspaceId, { facts: factsEditBody(facts), revision }),
    afterSave: (qc) => qc.invalidateQueries({ queryKey: Keys.workspace(target.workspaceId) }),
  };
}

export function useInstructionsDraft(target: InstructionsTarget, enabled = true): ContextDraft<string> {
  return useRecordDraft(useInstructionsAdapter(target, enabled));
}

export function useFactsDraft(target: FactsTarget, enabled = true): FactsContextDraft {
  const draft = useRecordDraft(useFactsAdapter(target, enabled));
  const { value, setValue } = draft;
  const facts = useMemo(() => value ?? [], [value]);
  return {
    ...draft,
    value: facts,
    canAddFact: canAddFact(facts),
    addFact: (text = '', subject) => {
      if (!canAddFact(facts)) return false;
      setValue(withNewFact(facts, text, subject));
      return true;
    },
    updateFact: (index, text) => setValue(facts.map((fact, i) => (i === index ? { ...fact, text } : fact))),
    removeFact: (index) => setValue(facts.filter((_, i) => i !== index)),
  };
}

/** The editor of one context record: instructions edit a text, the facts kinds a list of facts. */
export function useContextDraft(target: InstructionsTarget, enabled?: boolean): ContextDraft<string>;
export function useContextDraft(target: FactsTarget, enabled?: boolean): FactsContextDraft;
export function useContextDraft(target: ContextTarget, enabled = true): ContextDraft<string> | FactsContextDraft {
  // The target's kind is fixed for an editor's life, so the hooks below run in the same order every render.
  const isInstructions = target.kind === 'instructions';
  const instructions = useRecordDraft(useInstructionsAdapter((isInstructions ? target : { ...target, kind: 'instructions' }) as InstructionsTarget, enabled && isInstructions));
  const facts = useFactsDraft((isInstructions ? { ...target, kind: target.scope === 'personal' ? 'privateFacts' : 'facts' } : target) as FactsTarget, enabled && !isInstructions);
  return isInstructions ? instructions : facts;
}
