import { useEffect, useMemo, useState } from 'react';

// Rows that come or go at the list's top edge reach the virtualised list a few per frame. The list lays out a
// changed history at the offset it had before keeping the reader's place; a page put above in one go moves every
// drawn row out of that range and back, so each drawn row is made again (a long task, and a blank view for a few
// frames). A step of a few rows moves only rows in the draw distance beyond the view.

/** Rows put above or taken from the top per frame: together shorter than the draw distance. */
export const REVEAL_ROWS_PER_FRAME = 2;

interface Keyed {
  key: string;
}

/** What the list shows against the history: `held` rows already gone from it still above, or its first `skip` rows not yet. */
export interface Reveal<T extends Keyed> {
  held: readonly T[];
  skip: number;
}

export const SETTLED: Reveal<never> = { held: [], skip: 0 };

export const isSettled = (reveal: Reveal<Keyed>): boolean => reveal.skip === 0 && reveal.held.length === 0;

export function shownRows<T extends Keyed>(rows: readonly T[], reveal: Reveal<T>): readonly T[] {
  if (reveal.held.length > 0) return [...reveal.held, ...rows];
  return reveal.skip > 0 ? rows.slice(reveal.skip) : rows;
}

/**
 * How the rows shown so far meet the history's new rows: rows put above the first shown are skipped for now; rows
 * taken from the top are held; anything else (another room, a jump, a change below the top) is shown at once.
 */
export function revealFor<T extends Keyed>(shown: readonly T[], rows: readonly T[]): Reveal<T> {
  if (shown.length === 0 || rows.length === 0) return SETTLED;
  const first = shown[0].key;
  const index = rows.findIndex((row) => row.key === first);
  if (index >= 0) return index === 0 ? SETTLED : { held: [], skip: index };
  const start = rows[0].key;
  const kept = shown.findIndex((row) => row.key === start);
  return kept > 0 ? { held: shown.slice(0, kept), skip: 0 } : SETTLED;
}

/** One frame on: the skipped rows nearest the shown ones come in, or the held rows farthest from them go. */
export function stepReveal<T extends Keyed>(reveal: Reveal<T>, perFrame = REVEAL_ROWS_PER_FRAME): Reveal<T> {
  if (reveal.held.length > 0) {
    const held = reveal.held.slice(perFrame);
    return held.length > 0 ? { held, skip: 0 } : SETTLED;
  }
  return reveal.skip > perFrame ? { held: [], skip: reveal.skip - perFrame } : SETTLED;
}

/** The shown list's index of the history's row `index` (negative while that row is skipped). */
export const shownIndex = (reveal: Reveal<Keyed>, index: number): number => index + reveal.held.length - reveal.skip;

/** The history's index of the shown list's row `index` (negative for a held row). */
export const historyIndex = (reveal: Reveal<Keyed>, index: number): number => index - reveal.held.length + reveal.skip;

/**
 * The rows to hand the list while `enabled` (not while it holds its end or a target in place: then every change
 * shows at once), and `settle` to show the history as it is now.
 */
export function useEdgeReveal<T extends Keyed>(rows: readonly T[], enabled: boolean): { shown: readonly T[]; reveal: Reveal<T>; settle: () => void } {
  const [state, setState] = useState<{ rows: readonly T[]; reveal: Reveal<T> }>({ rows, reveal: SETTLED });
  let current = state;
  if (state.rows !== rows) current = { rows, reveal: enabled ? revealFor(shownRows(state.rows, state.reveal), rows) : SETTLED };
  else if (!enabled && !isSettled(state.reveal)) current = { rows, reveal: SETTLED };
  if (current !== state) setState(current);
  const reveal = current.reveal;
  const settled = isSettled(reveal);
  useEffect(() => {
    if (settled || typeof requestAnimationFrame === 'undefined') return;
    const frame = requestAnimationFrame(() => setState((s) => ({ rows: s.rows, reveal: stepReveal(s.reveal) })));
    return () => cancelAnimationFrame(frame);
  }, [reveal, settled]);
  const shown = useMemo(() => shownRows(current.rows, reveal), [current.rows, reveal]);
  const settle = useMemo(() => () => setState((s) => (isSettled(s.reveal) ? s : { rows: s.rows, reveal: SETTLED })), []);
  return { shown, reveal, settle };
}
