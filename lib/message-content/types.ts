import type { ContentItem, FormField, EMessageType } from '@/lib/messages';

// The shapes of a message's drawn content: chunks, and for agent answers the progress steps cut from them.

export interface TextChunk {
  kind: 'text';
  type: EMessageType | string;
  text: string;
  msgType?: string;
  contentBlockIndex?: number;
  isComplete?: boolean;
  liveOnly?: boolean;
  // "ask_user" only
  options?: unknown[];
  questionId?: string;
  fields?: FormField[];
  customMcpApproval?: boolean;
}

export interface CodeChunk {
  kind: 'code';
  code: string;
  language?: string;
  isComplete?: boolean;
  contentBlockIndex?: number;
}

export interface CodeResultChunk {
  kind: 'code_result';
  output: string;
  outcome?: string;
  isComplete?: boolean;
  contentBlockIndex?: number;
}

export type ContentChunk = TextChunk | CodeChunk | CodeResultChunk;

/** A content item as the content split hands it on: its place in the whole content kept. */
export type IndexedContentItem = ContentItem & { contentBlockIndex?: number };

export interface MessageStep {
  summary: string;
  items: ContentChunk[];
  isComplete: boolean;
  isFailed: boolean;
  /** Chunks after this step ended and before the next began. */
  interStep: ContentChunk[];
  /** A desktop-control step (its summary already replaced by the desktop title). */
  isDesktop?: boolean;
}

export interface MessageSteps {
  preStep: ContentChunk[];
  steps: MessageStep[];
  postStep: ContentChunk[];
}

export type StepStatus = 'running' | 'completed' | 'paused' | 'stopped' | 'failed' | 'idle';

export interface StepGroup {
  steps: MessageStep[];
  /** The summary of the group's last step. */
  summary: string;
  count: number;
  isComplete: boolean;
  isFailed: boolean;
  /** Something to show when expanded: several steps, or a step with items other than questions. */
  hasDetails: boolean;
  /** The questions asked inside the group's steps, always shown under its row. */
  questions: TextChunk[];
  /** The inter-step chunks of the group's last step, drawn after its questions. */
  interStep: ContentChunk[];
}

