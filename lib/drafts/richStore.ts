import { RichTextPocDraftsStore, type Store } from '@/lib/storage';

// The rich editor's own copy of its markdown per scope, in page memory: a send in flight marks its scope
// "dispatching" so that the text can be shown again if the page cannot tell whether it went out.

export const RICH_DRAFT_MAX_SCOPES = 5;
/** Twice the composer's limit. */
export const RICH_DRAFT_MAX_LENGTH = 128000;

export interface RichDraftEntry {
  markdown: string;
  state: 'draft' | 'dispatching';
  updatedAt: string;
  attemptId?: string;
}

export type RichDrafts = Record<string, RichDraftEntry>;

export type SaveRichDraftResult = 'saved' | 'deleted' | 'dispatching' | 'too-large' | 'retention-blocked' | 'failed';
export type MarkDispatchingResult = 'verified' | 'conflict' | 'invalid' | 'too-large' | 'retention-blocked' | 'failed';
export type ClearMarkerResult = 'cleared' | 'mismatch' | 'failed';

type RichStore = Pick<Store<Record<string, unknown>>, 'getItem' | 'setItem'>;

let store: RichStore = RichTextPocDraftsStore;
let clock: () => Date = () => new Date();

/** Test seam: another backing store and clock. */
export function setRichDraftStoreForTests(next: RichStore | null, nextClock?: () => Date): void {
  store = next ?? RichTextPocDraftsStore;
  clock = nextClock ?? (() => new Date());
}

function isEntry(value: unknown): value is RichDraftEntry {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.markdown === 'string' && (v.state === 'draft' || v.state === 'dispatching') && typeof v.updatedAt === 'string';
}

function read(): RichDrafts {
  const raw = store.getItem();
  const out: RichDrafts = {};
  if (raw && typeof raw === 'object') for (const [scope, entry] of Object.entries(raw)) if (isEntry(entry)) out[scope] = entry;
  return out;
}

const same = (a: RichDrafts, b: RichDrafts) => JSON.stringify(sorted(a)) === JSON.stringify(sorted(b));
const sorted = (d: RichDrafts) => Object.keys(d).sort().map((k) => [k, d[k]]);

/** Writes the map and reads it back; on a mismatch the previous map is put back. */
function commit(previous: RichDrafts, next: RichDrafts): boolean {
  try {
    store.setItem(next);
    if (same(read(), next)) return true;
  } catch {
    // falls through to the roll-back
  }
  try {
    store.setItem(previous);
  } catch {
    // nothing more to do
  }
  return false;
}

/** Makes room for `scope`: evicts the oldest draft entries (by time, then scope); never a dispatching one. */
function retain(drafts: RichDrafts, scope: string): RichDrafts | null {
  const next = { ...drafts };
  const others = () => Object.keys(next).filter((s) => s !== scope);
  while (others().length >= RICH_DRAFT_MAX_SCOPES) {
    const candidates = others()
      .filter((s) => next[s].state !== 'dispatching')
      .sort((a, b) => (next[a].updatedAt < next[b].updatedAt ? -1 : next[a].updatedAt > next[b].updatedAt ? 1 : a < b ? -1 : a > b ? 1 : 0));
    if (candidates.length === 0) return null;
    delete next[candidates[0]];
  }
  return next;
}

export function getRichTextPocDraft(scope: string): RichDraftEntry | undefined {
  return read()[scope];
}

export function saveRichTextPocDraft(scope: string, markdown: string): SaveRichDraftResult {
  const previous = read();
  const current = previous[scope];
  if (current?.state === 'dispatching') return 'dispatching';
  if (markdown.length > RICH_DRAFT_MAX_LENGTH) return 'too-large';
  if (markdown.trim() === '') {
    if (!current) return 'deleted';
    const next = { ...previous };
    delete next[scope];
    return commit(previous, next) ? 'deleted' : 'failed';
  }
  if (current && current.markdown === markdown) return 'saved';
  const room = retain(previous, scope);
  if (!room) return 'retention-blocked';
  room[scope] = { markdown, state: 'draft', updatedAt: clock().toISOString() };
  return commit(previous, room) ? 'saved' : 'failed';
}

export function markRichTextPocDraftDispatching(scope: string, attemptId: string, markdown: string, { allowEmpty = false } = {}): MarkDispatchingResult {
  if (!attemptId || (!allowEmpty && markdown.trim() === '')) return 'invalid';
  if (markdown.length > RICH_DRAFT_MAX_LENGTH) return 'too-large';
  const previous = read();
  const current = previous[scope];
  if (current?.state === 'dispatching') {
    return current.attemptId === attemptId && current.markdown === markdown ? 'verified' : 'conflict';
  }
  const room = retain(previous, scope);
  if (!room) return 'retention-blocked';
  room[scope] = { markdown, state: 'dispatching', updatedAt: clock().toISOString(), attemptId };
  return commit(previous, room) ? 'verified' : 'failed';
}

function endMarker(scope: string, attemptId: string, retire: boolean): ClearMarkerResult {
  const previous = read();
  const current = previous[scope];
  if (!current || current.state !== 'dispatching' || current.attemptId !== attemptId) return 'mismatch';
  const next = { ...previous };
  if (retire) next[scope] = { markdown: current.markdown, state: 'draft', updatedAt: clock().toISOString() };
  else delete next[scope];
  return commit(previous, next) ? 'cleared' : 'failed';
}

/** The send went out: the entry goes. */
export function clearRichTextPocDispatchingMarker(scope: string, attemptId: string): ClearMarkerResult {
  return endMarker(scope, attemptId, false);
}

/** The send did not go out: the entry is a draft again. */
export function retireRichTextPocDispatchingMarker(scope: string, attemptId: string): ClearMarkerResult {
  return endMarker(scope, attemptId, true);
}

export function clearRichTextPocDraft(scope: string): boolean {
  const previous = read();
  if (!previous[scope]) return true;
  const next = { ...previous };
  delete next[scope];
  return commit(previous, next);
}

export function getRichTextPocDraftsSnapshot(): RichDrafts {
  return structuredCloneSafe(read());
}

/** Puts a snapshot back; entries that are dispatching now are kept as they are. */
export function restoreRichTextPocDraftsSnapshot(snapshot: RichDrafts): boolean {
  const previous = read();
  const next: RichDrafts = { ...snapshot };
  for (const [scope, entry] of Object.entries(previous)) if (entry.state === 'dispatching') next[scope] = entry;
  return commit(previous, next);
}

function structuredCloneSafe(d: RichDrafts): RichDrafts {
  return JSON.parse(JSON.stringify(d)) as RichDrafts;
}
