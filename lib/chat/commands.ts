// The chat commands' arguments, built with the wire keys in the order the service documents them.

export interface SendMessageInput {
  message: string;
  outputRequested?: unknown;
  defaultConnectionId?: string | null;
  /** A send routed to a remote machine: its description. */
  remote?: Record<string, unknown> | null;
  filePaths?: unknown[];
  mentions?: unknown[];
  originalMessageId: string;
  dmUserIds?: string[];
  enableConnectors?: boolean;
  threadRootId?: string | null;
  isBroadcast?: boolean;
  mode?: string | null;
  reasoningEffort?: string | null;
  skillId?: string | null;
  skillDraft?: unknown;
  contentMode?: string;
  targetEl?: unknown;
  revision?: number | string | null;
  draftSyncEnabled?: boolean;
  draftRevision?: number | null;
}

export function deviceTimeZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
}

export function sendMessageArgs(input: SendMessageInput, roomTarget: boolean, timezone = deviceTimeZone()): Record<string, unknown> {
  const remote = !!input.remote;
  const args: Record<string, unknown> = { message: input.message, output_requested: input.outputRequested };
  if (input.defaultConnectionId) args.default_connection_id = input.defaultConnectionId;
  if (remote) {
    args.route_requested = 'remote';
    args.remote = input.remote;
  }
  Object.assign(args, {
    file_paths: input.filePaths,
    mentions: input.mentions,
    original_message_id: input.originalMessageId,
    dm_user_ids: input.dmUserIds,
    enable_connectors: input.enableConnectors,
    thread_root_id: input.threadRootId,
    is_broadcast: input.isBroadcast,
    mode: input.mode,
    reasoning_effort: input.reasoningEffort,
    skill_id: input.skillId,
    skill_draft: input.skillDraft,
    content_mode: input.contentMode,
    target_el: input.targetEl,
    revision: input.revision,
    timezone,
  });
  if (roomTarget) {
    const draftSync = input.draftSyncEnabled ?? false;
    args.send_request_id = input.originalMessageId;
    args.draft_sync_enabled = draftSync;
    if (draftSync && input.draftRevision !== undefined && input.draftRevision !== null) args.draft_revision = input.draftRevision;
  }
  return args;
}

export function cancelMessageArgs(triggeringMessageId: string, discardResponseIfEmpty = false): Record<string, unknown> {
  const args: Record<string, unknown> = { triggering_message_id: triggeringMessageId };
  if (discardResponseIfEmpty) args.discard_response_if_empty = true;
  return args;
}

export function regenerateMessageArgs(triggeringMessageId: string, timezone = deviceTimeZone()): Record<string, unknown> {
  return { triggering_message_id: triggeringMessageId, timezone };
}

export function answerQuestionArgs(triggeringMessageId: string, questionId: string, requestId: string, answer: unknown): Record<string, unknown> {
  return { triggering_message_id: triggeringMessageId, question_id: questionId, request_id: requestId, answer };
}

export function typingArgs(channelId: string, threadRootId?: string | null): Record<string, unknown> {
  return { channel_id: channelId, thread_root_id: threadRootId };
}


export type SendMessageResult = { admitted: true; composerDisposition: 'reset' } | { admitted: false; reason: 'no-target' };

