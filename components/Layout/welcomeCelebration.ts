import { UserStore, WelcomeConfettiPendingStore } from '@/lib/storage';
import type { Theme } from '@/lib/theme';

export { WelcomeConfettiPendingStore };

/** How long a celebration counts as running: a remount within it replays the confetti, not the toast. */
export const CELEBRATION_MS = 2500;

/** The slowest piece lands after 400 ms of delay plus 1500 ms × 1.15; the layer goes a little later. */
export const WELCOME_CONFETTI_TIMING = { slowestPieceMs: 2125, teardownMs: 2225 } as const;

export const CONFETTI_PIECE_COUNT = 120;
export const CONFETTI_EASING = 'cubic-bezier(0.33, 0.15, 0.66, 1)';
/** Each piece fades over the last part of its fall. */
export const CONFETTI_FADE_FROM = 0.85;

const CONFETTI_HUES = ['blue', 'green', 'yellow', 'red', 'purple'] as const;

/** Reads the pending mark and clears it; true once per mark. */
export function consumeWelcomeConfetti(): boolean {
  try {
    const pending = WelcomeConfettiPendingStore.getItem() === true;
    if (pending) WelcomeConfettiPendingStore.removeItem();
    return pending;
  } catch {
    return false;
  }
}

/** Leaves the welcome for the next mount of the signed-in layout. */
export function markWelcomeConfettiPending(): void {
  try {
    WelcomeConfettiPendingStore.setItem(true);
  } catch {
    // without a signed-in user there is no one to welcome
  }
}

export function storedUserId(): string | undefined {
  try {
    const id = UserStore.getItem()?.id;
    return typeof id === 'string' && id !== '' ? id : undefined;
  } catch {
    return undefined;
  }
}

// Memory only: a page reload ends any celebration.
let celebration: { userId: string; until: number } | null = null;

export function noteCelebration(userId: string, now = Date.now()): void {
  celebration = { userId, until: now + CELEBRATION_MS };
}

export function celebrationRunning(userId: string, now = Date.now()): boolean {
  return !!celebration && celebration.userId === userId && now < celebration.until;
}

export function resetCelebrationForTests(): void {
  celebration = null;
}

export interface ConfettiPiece {
  color: string;
  width: number;
  height: number;
  radius: number;
  left: number;
  top: number;
  drift: number;
  fall: number;
  spin: number;
  delay: number;
  duration: number;
}

/** The pieces of one celebration over a window of the given size. */
export function makeConfettiPieces(theme: Theme, width: number, height: number, random: () => number = Math.random): ConfettiPiece[] {
  const fall = height + width / 10;
  return Array.from({ length: CONFETTI_PIECE_COUNT }, (_, n) => {
    const size = 6 + random() * 8;
    const pieceHeight = size * 1.6;
    const direction = random() < 0.5 ? -1 : 1;
    return {
      color: theme.color[CONFETTI_HUES[n % CONFETTI_HUES.length]][50],
      width: size,
      height: pieceHeight,
      radius: size / 4,
      left: random() * width,
      top: -pieceHeight,
      drift: (random() * 2 - 1) * 80,
      fall,
      spin: direction * (360 + random() * 540),
      delay: random() * 400,
      duration: 1500 * (0.85 + random() * 0.3),
    };
  });
}
