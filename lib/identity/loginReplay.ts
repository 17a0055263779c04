import { queryClient } from '@/lib/query';

// A sign-in that lands on a room must not show that room from a cache filled before the sign-in: its cached
// metadata, messages and reply layout go, and the room's screen is told once that it is being replayed.

export const REPLAY_WINDOW_MS = 60000;
const ROOM_TABS = new Set(['h', 'r', 'd', 'live']);

let replay: { roomId: string; at: number } | undefined;

export function roomOfRoute(route: string): string | undefined {
  const path = route.split(/[?#]/)[0];
  const segments = path.split('/').filter(Boolean);
  if (segments.length < 2) return undefined;
  const [tab, roomId] = segments.slice(-2);
  return ROOM_TABS.has(tab) ? decodeURIComponent(roomId) : undefined;
}

export function markLoginReplay(route: string): void {
  const roomId = roomOfRoute(route);
  if (!roomId) return;
  queryClient.removeQueries({ predicate: (query) => query.queryKey.some((part) => part === roomId) });
  replay = { roomId, at: Date.now() };
}

export function consumeLoginReplay(roomId: string): boolean {
  if (!replay || replay.roomId !== roomId) return false;
  const fresh = Date.now() - replay.at <= REPLAY_WINDOW_MS;
  replay = undefined;
  return fresh;
}
