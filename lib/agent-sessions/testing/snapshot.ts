import type { AgentSessionSnapshot } from '../session';

/** A running session's snapshot with every command allowed; `patch` changes what a case needs. */
export const sessionSnapshot = (patch: Partial<AgentSessionSnapshot> = {}): AgentSessionSnapshot => ({
  version: 1,
  workspaceId: 'w1',
  sessionId: 's1',
  generation: 1,
  outputCursor: 1,
  acceptedCursor: 1,
  state: 'running',
  commands: { nudge: true, answer: true, pause: true, stop: true, resume: true },
  ...patch,
});
