import { parseAppLink } from '@/lib/platform';

// A pasted link to a room (and thread) of this app, as a destination. Room pages live under /h, /r, /d and the
// room pages nested under other tabs (/n/{id}/r/{roomId}); the thread comes from the link's query.

const ROOM_SEGMENTS = new Set(['h', 'r', 'd']);

export function destinationFromLink(link: string): { channelId: string; threadRootId: string | null } | null {
  const parsed = parseAppLink(link);
  if (!parsed) return null;
  const segments = parsed.pathname.split('/').filter(Boolean);
  let channelId: string | null = null;
  for (let i = segments.length - 2; i >= 0; i--) {
    if (ROOM_SEGMENTS.has(segments[i])) {
      channelId = segments[i + 1];
      break;
    }
  }
  if (!channelId) return null;
  const query = new URLSearchParams(parsed.search);
  return { channelId, threadRootId: query.get('threadRootId') || null };
}
