import type { StreamHandlers } from '@/lib/notifications-stream';
import { notificationStreamHandlers } from '@/lib/notifications';
import { roomStreamHandlers } from '@/lib/rooms';

import { readStateStreamHandlers } from './realtime';
import { getReadStateRefresher } from './refresher';

// Every domain's handlers of the notification stream, each reaching the read-state refresher. Notifications come
// first: after a gap they refresh before the rooms do.
export const STREAM_HANDLERS: readonly StreamHandlers[] = [
  notificationStreamHandlers(getReadStateRefresher),
  roomStreamHandlers(getReadStateRefresher),
  readStateStreamHandlers(getReadStateRefresher),
];
