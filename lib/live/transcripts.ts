/**
 * Tells the first non-blank user transcript of each room, trimmed (null for every other one); the first words of a
 * new call can name its room.
 */
export function createFirstTranscriptGate() {
  const done = new Set<string>();
  return (roomId: string | null | undefined, text: string): string | null => {
    const trimmed = text.trim();
    if (!roomId || !trimmed || done.has(roomId)) return null;
    done.add(roomId);
    return trimmed;
  };
}
