import { apiFetch, isFetchError, versionedPath } from '@/lib/api';

const CHANNELS_PATH = versionedPath('/api/channels');

export interface LiveRoom {
  id: string;
  channelId?: string;
  name?: string;
  [key: string]: unknown;
}

const roomIdOf = (room: LiveRoom | null | undefined) => room?.channelId || room?.id || null;

/** The workspace's prepared live room, or null when none is prepared. */
export async function getLandingLive(): Promise<LiveRoom | null> {
  try {
    const room = await apiFetch<LiveRoom | null>(`${CHANNELS_PATH}/landing-live`);
    return roomIdOf(room) ? room : null;
  } catch (error) {
    if (isFetchError(error) && error.statusCode === 404) return null;
    throw error;
  }
}

/** Prepares a live room: the one already prepared, else a new one. */
export function upsertLandingLive(): Promise<LiveRoom> {
  return apiFetch<LiveRoom>(`${CHANNELS_PATH}/landing-live`, { method: 'PUT' });
}

export async function renameRoom(roomId: string, name: string): Promise<void> {
  await apiFetch(`${CHANNELS_PATH}/${encodeURIComponent(roomId)}/meta`, { method: 'PUT', body: { name } });
}

export async function getLiveRoomMeta(roomId: string): Promise<LiveRoom> {
  return apiFetch<{ meta: LiveRoom }, LiveRoom>(`${CHANNELS_PATH}/${encodeURIComponent(roomId)}/meta`, {}, (reply) => reply.meta);
}

const CALL_DATE = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });

/** "Live Call Dec 27, 4:05 PM": the name a new call's room takes, always in English. */
export function liveCallName(date: Date): string {
  return `Live Call ${CALL_DATE.format(date)}`;
}

export interface NewLiveCall {
  roomId: string;
}

/**
 * Takes the prepared live room for a new call (preparing one first when there is none); the caller opens it. The
 * rename and the preparation of the next room run after, and a failure there does not stop the call.
 */
export async function takeLandingLiveRoom(): Promise<NewLiveCall> {
  const room = (await getLandingLive()) ?? (await upsertLandingLive());
  const roomId = roomIdOf(room);
  if (!roomId) throw new Error('No live room');
  return { roomId };
}

export async function finishLandingLiveRoom(roomId: string, now: Date = new Date()): Promise<void> {
  await renameRoom(roomId, liveCallName(now));
  await upsertLandingLive();
}
