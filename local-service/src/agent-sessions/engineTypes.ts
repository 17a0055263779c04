import type { ChatStore } from '../chat/store';
import type { Room } from '../chat/model';

import type { StreamItem } from './script';
import type { AgentSession, ModelChoice } from './session';

// What the task engine's parts share: its pace, what it reaches of the service, the commands it takes and the
// state of a session's run.

export interface EngineSettings {
  stepMs: number;
  chunks: number;
  // how long a tool invocation interrupted by a pause takes to settle
  settleMs: number;
}

export const DEFAULT_ENGINE_SETTINGS: EngineSettings = { stepMs: 1500, chunks: 6, settleMs: 1500 };

export interface EngineDeps {
  store: () => ChatStore;
  announceRoom: (room: Room, data: Record<string, unknown>) => void;
  publishSession: (session: AgentSession, data: Record<string, unknown>) => void;
}

export type SessionCommand =
  | { kind: 'pause' }
  | { kind: 'resume' }
  | { kind: 'stop'; discardResponseIfEmpty?: boolean }
  | { kind: 'restart' }
  | { kind: 'answer'; questionId: string; text?: string; approved?: boolean }
  | { kind: 'nudge'; text: string }
  | { kind: 'send_message'; text: string; files: string[]; choice: ModelChoice | null };

export type CommandOutcome = { ok: true; repeated: boolean } | { ok: false; code: string; message: string; status: number };

/** A session's run of the script: where it is, what streams now and what the room's card holds. */
export interface RunState {
  stepIndex: number;
  attempt: number;
  streamId: string | null;
  // what the step streaming now has shown so far
  frame: StreamItem[];
  timer: NodeJS.Timeout | null;
  settleTimer: NodeJS.Timeout | null;
  // the room card's items: the routing note and every finished step
  roomItems: StreamItem[];
  answer: string;
  notes: string[];
}
