import { EErrorCode, type QueuedCommand, type RealtimeErrorPayload } from '@/lib/realtime';

// A typed send that waited this long in the gateway's queue is not sent: the user may have sent it again
// meanwhile, so the chat shows an error under it instead.
export const TYPED_SEND_RETRY_WINDOW_MS = 604800000;

export const SEND_REQUEST_EXPIRED_MESSAGE = 'Send request expired; check channel history before sending again.';

/** The local "send_request_expired" error for a queued send_message with a send request id that waited too long. */
export function expireQueuedSend(
  command: Pick<QueuedCommand, 'name' | 'streamKey' | 'args'>,
  waitedMs: number,
): RealtimeErrorPayload | undefined {
  const args = command.args ?? {};
  const id = args.send_request_id ?? args.sendRequestId;
  if (command.name !== 'send_message' || typeof id !== 'string' || id === '' || waitedMs < TYPED_SEND_RETRY_WINDOW_MS) {
    return undefined;
  }
  return {
    code: EErrorCode.SendRequestExpired,
    message: SEND_REQUEST_EXPIRED_MESSAGE,
    details: {
      command: command.name,
      streamKey: command.streamKey,
      originalMessageId: args.original_message_id ?? args.originalMessageId,
      threadRootId: args.thread_root_id ?? args.threadRootId,
    },
  };
}
