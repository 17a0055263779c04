import { MAX_QUEUED_COMMANDS } from './timing';
import { callSafely, type QueuedCommand, type RealtimeErrorPayload } from './types';

export interface DrainStep {
  // Monotonic time of the drain, against which each command's queuedAt is measured.
  now: number;
  workspaceId: string | undefined;
  expire(command: QueuedCommand, waitedMs: number): RealtimeErrorPayload | undefined;
  raise(error: RealtimeErrorPayload): void;
  // False when the socket did not take it: draining stops with the command first in the queue.
  send(command: QueuedCommand): boolean;
}

/** Commands waiting for an open, active socket: at most MAX_QUEUED_COMMANDS, the oldest dropped first. */
export class CommandQueue {
  private queue: QueuedCommand[] = [];

  get size(): number {
    return this.queue.length;
  }

  enqueue(command: QueuedCommand): void {
    this.queue = this.queue.filter((c) => !c.signal?.aborted);
    if (this.queue.length >= MAX_QUEUED_COMMANDS) {
      const oldest = this.queue.shift()!;
      console.warn('[RealtimeSocket] Command queue full, dropping oldest command:', oldest.name);
      callSafely(oldest.onDropped, 'onDropped');
    }
    this.queue.push(command);
  }

  /** Sends what it can, front to back; false when a send failed and draining stopped. */
  drain(step: DrainStep): boolean {
    let i = 0;
    while (i < this.queue.length) {
      const command = this.queue[i];
      if (command.signal?.aborted) {
        this.queue.splice(i, 1);
        continue;
      }
      const ours = command.workspaceId === step.workspaceId;
      const expired = step.expire(command, step.now - command.queuedAt);
      if (expired) {
        this.queue.splice(i, 1);
        // The expiry is reported to the workspace that queued it; elsewhere its owner is told it was dropped.
        if (ours) step.raise(expired);
        else callSafely(command.onDropped, 'onDropped');
        continue;
      }
      if (!ours) {
        i += 1;
        continue;
      }
      if (!step.send(command)) return false;
      this.queue.splice(i, 1);
      callSafely(command.onSent, 'onSent');
    }
    return true;
  }
}
