// The chunks behind each preloadable page and layout. Each import() names the route file itself, so it loads
// the same chunk that the router would load on navigation. Only the protected layout imports this table (and
// installs it into lib/routes), so no route file reaches its own chunk through it.

import type { ChunkLoader } from '@/lib/routes';

export const PAGE_CHUNKS: Readonly<Record<string, ChunkLoader>> = {
  '/': () => import('@/app/index'),
  '/more': () => import('@/app/(protected)/(tabs)/more/index'),
  '/b': () => import('@/app/(protected)/(tabs)/b/index'),
  '/b/[bookmarkId]/r/[roomId]': () => import('@/app/(protected)/(tabs)/b/[bookmarkId]/r/[roomId]'),
  '/d': () => import('@/app/(protected)/(tabs)/d/index'),
  '/d/[roomId]': () => import('@/app/(protected)/(tabs)/d/[roomId]'),
  '/l': () => import('@/app/(protected)/(tabs)/l/index'),
  '/live': () => import('@/app/(protected)/(tabs)/live/index'),
  '/live/[roomId]': () => import('@/app/(protected)/(tabs)/live/[roomId]'),
  '/scheduled': () => import('@/app/(protected)/(tabs)/scheduled/index'),
  '/tasks': () => import('@/app/(protected)/(tabs)/tasks/index'),
  '/t': () => import('@/app/(protected)/(tabs)/t/index'),
  '/t/[taskId]/r/[roomId]': () => import('@/app/(protected)/(tabs)/t/[taskId]/r/[roomId]'),
  '/o': () => import('@/app/(protected)/(tabs)/o/index'),
  '/o/[taskId]/r/[roomId]': () => import('@/app/(protected)/(tabs)/o/[taskId]/r/[roomId]'),
  '/n/draft': () => import('@/app/(protected)/(tabs)/n/draft'),
  '/n/drafts': () => import('@/app/(protected)/(tabs)/n/drafts'),
  '/n/sent': () => import('@/app/(protected)/(tabs)/n/sent'),
  '/n': () => import('@/app/(protected)/(tabs)/n/index'),
  '/n/replies': () => import('@/app/(protected)/(tabs)/n/replies/index'),
  '/n/r/[roomId]': () => import('@/app/(protected)/(tabs)/n/r/[roomId]'),
  '/n/replies/r/[roomId]': () => import('@/app/(protected)/(tabs)/n/replies/r/[roomId]'),
  '/n/[notificationId]/r/[roomId]': () => import('@/app/(protected)/(tabs)/n/[notificationId]/r/[roomId]'),
  '/r': () => import('@/app/(protected)/(tabs)/r/index'),
  '/r/[roomId]': () => import('@/app/(protected)/(tabs)/r/[roomId]'),
  '/settings': () => import('@/app/(protected)/(tabs)/settings/index'),
  '/settings/account': () => import('@/app/(protected)/(tabs)/settings/account'),
  '/settings/preferences': () => import('@/app/(protected)/(tabs)/settings/preferences'),
  '/settings/people': () => import('@/app/(protected)/(tabs)/settings/people'),
  '/settings/connectors': () => import('@/app/(protected)/(tabs)/settings/connectors'),
  '/settings/workspace': () => import('@/app/(protected)/(tabs)/settings/workspace'),
  '/settings/usage': () => import('@/app/(protected)/(tabs)/settings/usage'),
  '/settings/billing': () => import('@/app/(protected)/(tabs)/settings/billing'),
};

export const LAYOUT_CHUNKS: Readonly<Record<string, ChunkLoader>> = {
  __tabs__: () => import('@/app/(protected)/(tabs)/_layout'),
  '/b': () => import('@/app/(protected)/(tabs)/b/_layout'),
  '/d': () => import('@/app/(protected)/(tabs)/d/_layout'),
  '/l': () => import('@/app/(protected)/(tabs)/l/_layout'),
  '/live': () => import('@/app/(protected)/(tabs)/live/_layout'),
  '/more': () => import('@/app/(protected)/(tabs)/more/_layout'),
  '/scheduled': () => import('@/app/(protected)/(tabs)/scheduled/_layout'),
  '/tasks': () => import('@/app/(protected)/(tabs)/tasks/_layout'),
  '/t': () => import('@/app/(protected)/(tabs)/t/_layout'),
  '/o': () => import('@/app/(protected)/(tabs)/o/_layout'),
  '/n': () => import('@/app/(protected)/(tabs)/n/_layout'),
  '/n/replies': () => import('@/app/(protected)/(tabs)/n/replies/_layout'),
  '/r': () => import('@/app/(protected)/(tabs)/r/_layout'),
  '/settings': () => import('@/app/(protected)/(tabs)/settings/_layout'),
};
