import { registerRealtimeExtension, type RealtimeExtension } from '@/lib/realtime';

import { cacheExpiredSendError } from './expiredSend';
import { expireQueuedSend } from './sendExpiry';

// What the messages module adds to every gateway connection.
export const messagesRealtime: RealtimeExtension = {
  onMessage: cacheExpiredSendError,
  expireQueued: expireQueuedSend,
};

/** Registers the messages module with the gateway; calling it again changes nothing. */
export function registerMessagesRealtime(): () => void {
  return registerRealtimeExtension(messagesRealtime);
}
