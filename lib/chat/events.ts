// The chat stream's event and command names as they travel on the gateway.

export const EWebSocketIncomingEvent = {
  NewMessage: 'new_message',
  MessageAccepted: 'message_accepted',
  StatusUpdate: 'status_update',
  AiChunkBroadcast: 'ai_chunk_broadcast',
  AiComplete: 'ai_complete',
  AiCancelled: 'ai_cancelled',
  Error: 'error',
  TypingStarted: 'typing_started',
  TypingStopped: 'typing_stopped',
  RedirectToChannel: 'redirect_to_channel',
  ReactionUpdate: 'reaction_update',
  MessageEdited: 'message_edited',
  MessageDeleted: 'message_deleted',
  ReplyMetadataUpdate: 'reply_metadata_update',
  ReplyRootMessageWorkSessionUpdated: 'reply_root_message_work_session_updated',
  ToolUse: 'tool_use',
  ToolResult: 'tool_result',
  Pong: 'pong',
  Connected: 'connected',
  Updates: 'updates',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EWebSocketIncomingEvent = (typeof EWebSocketIncomingEvent)[keyof typeof EWebSocketIncomingEvent];

export const EWebSocketOutgoingEvent = {
  Auth: 'auth',
  Ping: 'ping',
  SendMessage: 'send_message',
  CancelMessage: 'cancel_message',
  RegenerateMessage: 'regenerate_message',
  AnswerQuestion: 'answer_question',
  TypingStarted: 'typing_started',
  TypingStopped: 'typing_stopped',
} as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EWebSocketOutgoingEvent = (typeof EWebSocketOutgoingEvent)[keyof typeof EWebSocketOutgoingEvent];

const INCOMING = new Set<string>(Object.values(EWebSocketIncomingEvent));

export function isChatIncomingEvent(name: unknown): name is EWebSocketIncomingEvent {
  return typeof name === 'string' && INCOMING.has(name);
}

/** Events about stored history: held back until the conversation is ready. */
export const HISTORY_EVENTS: ReadonlySet<string> = new Set([
  EWebSocketIncomingEvent.NewMessage,
  EWebSocketIncomingEvent.ReactionUpdate,
  EWebSocketIncomingEvent.MessageEdited,
  EWebSocketIncomingEvent.MessageDeleted,
  EWebSocketIncomingEvent.ReplyMetadataUpdate,
  EWebSocketIncomingEvent.ReplyRootMessageWorkSessionUpdated,
]);

/** Events of an AI answer in progress: held back like the history ones. */
export const STREAM_EVENTS: ReadonlySet<string> = new Set([
  EWebSocketIncomingEvent.StatusUpdate,
  EWebSocketIncomingEvent.AiChunkBroadcast,
  EWebSocketIncomingEvent.AiComplete,
  EWebSocketIncomingEvent.AiCancelled,
]);

/** A chat event as the controller receives it: the camelCased data with its `event` name. */
export interface ChatEvent {
  event: EWebSocketIncomingEvent;
  [key: string]: unknown;
}

/** An error of a command, made from the gateway's error message. */
export interface ChatErrorEvent extends ChatEvent {
  event: typeof EWebSocketIncomingEvent.Error;
  error: string;
  code: string;
  redirect?: unknown;
  originalMessageId?: unknown;
  threadRootId?: unknown;
  triggeringMessageId?: unknown;
}
