import { RESUME_CHECK_DELAYS_MS } from './controlTypes';
import { hasSessionControl, type UsableAgentSessionSnapshot } from './session';

// While a paused session's tool calls settle it cannot be resumed yet: the control channel reads it again a few
// times, and stops after the last of them until the session is seen otherwise.

/** A paused session that will be resumable once its unsettled invocations settle. */
export const waitsToResume = (s: UsableAgentSessionSnapshot | null): boolean =>
  !!s && s.state === 'paused' && hasSessionControl(s, 'resume') && (s.unsettledInvocations ?? 0) > 0 && !s.resumeAvailable;

export class ResumeChecks {
  private timers: ReturnType<typeof setTimeout>[] = [];
  private left = 0;
  private done = false;

  /** Checks are waiting for their time. */
  get scheduled(): boolean {
    return this.timers.length > 0;
  }

  /** The last check has run: no more until `forget`. */
  get finished(): boolean {
    return this.done;
  }

  /** Calls `check` after each delay from now. */
  start(check: () => void): void {
    this.left = RESUME_CHECK_DELAYS_MS.length;
    this.timers = RESUME_CHECK_DELAYS_MS.map((delay) =>
      setTimeout(() => {
        this.left -= 1;
        if (this.left <= 0) {
          this.timers = [];
          this.done = true;
        }
        check();
      }, delay),
    );
  }

  cancel(): void {
    this.timers.forEach(clearTimeout);
    this.timers = [];
    this.left = 0;
  }

  /** The session was seen otherwise, or the user asked again: a later wait checks anew. */
  forget(): void {
    this.done = false;
  }
}
