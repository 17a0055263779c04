// Rooms the user is deleting or leaving right now. Their meta soon answers 403/404, which the room view would
// otherwise report as lost access. The mark is set when the request starts and cleared a while after it ends, so
// the refetches that follow the request are still covered.

export const DEPARTURE_MARK_CLEAR_MS = 5000;

const marks = new Map<string, number>();

// Returns the function to call when the request has ended (success or failure).
export function markRoomDeparture(roomId: string): () => void {
  marks.set(roomId, (marks.get(roomId) ?? 0) + 1);
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    setTimeout(() => {
      const left = (marks.get(roomId) ?? 1) - 1;
      if (left > 0) marks.set(roomId, left);
      else marks.delete(roomId);
    }, DEPARTURE_MARK_CLEAR_MS);
  };
}

export function isRoomDeparting(roomId: string | null | undefined): boolean {
  return !!roomId && marks.has(roomId);
}

// Runs a delete or leave request under the mark.
export async function withRoomDeparture<T>(roomId: string, request: () => Promise<T>): Promise<T> {
  const end = markRoomDeparture(roomId);
  try {
    return await request();
  } finally {
    end();
  }
}
