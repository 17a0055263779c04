import { t } from '@/lib/i18n';

import { utf8ByteLength } from './utf8';

// "/codex" and "/claude" sends run a coding session on one of the user's machines. The remote coding
// configuration (machine, folder, provider settings) is a later module: it fills the port below. Until it does,
// remote coding is unavailable and such text goes out as an ordinary message.

export const REMOTE_PROVIDER_TYPES = ['codex', 'claude'] as const;
export type RemoteProviderType = (typeof REMOTE_PROVIDER_TYPES)[number];
export const REMOTE_PROMPT_MAX_BYTES = 16384;

export interface RemotePrefix {
  provider: RemoteProviderType;
  prompt: string;
}

const PREFIX_RE = new RegExp(`^\\s*/(${REMOTE_PROVIDER_TYPES.join('|')})\\s([\\s\\S]*)$`);

/** "/codex <prompt>" (after optional whitespace; the provider must be followed by whitespace). */
export function parseRemotePrefix(text: string): RemotePrefix | null {
  const match = PREFIX_RE.exec(text);
  if (!match) return null;
  return { provider: match[1] as RemoteProviderType, prompt: match[2] };
}

/** The refusal of a remote send; its message is shown to the user as it stands. */
export class RemoteRequestRefusal extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RemoteRequestRefusal';
  }
}

export function emptyRemotePromptText(provider: string): string {
  return t('chats:addAPromptAfterProvider', 'Add a prompt after /{{provider}}.', { provider });
}

/** The last of the configuration's checks; configurations call it after their own. */
export function checkRemotePromptSize(prompt: string): void {
  if (utf8ByteLength(prompt) > REMOTE_PROMPT_MAX_BYTES) {
    throw new RemoteRequestRefusal(
      t('chats:remotePromptTooLarge', 'Remote coding prompts are limited to 16 KiB. Shorten the message before sending.'),
    );
  }
}

export interface RemoteRequestInput {
  provider: RemoteProviderType;
  prompt: string;
  filePaths: string[];
  skillId?: string | null;
}

/** What a remote send carries: the machine, its folder and the provider's settings. */
export interface RemoteRequest {
  machine_id: string;
  root: string;
  checkout?: 'worktree';
  provider: string;
  model?: string;
  effort?: string;
  [key: string]: unknown;
}

export interface RemoteCodingPort {
  /** Whether remote coding is on for the room. */
  isAvailable(roomId: string): boolean;
  /** The request for a send, or a thrown RemoteRequestRefusal. */
  getRemoteRequest(roomId: string, input: RemoteRequestInput): RemoteRequest;
}

const unavailable: RemoteCodingPort = {
  isAvailable: () => false,
  getRemoteRequest: () => {
    throw new RemoteRequestRefusal(t('chats:chooseMachineAndFolder', 'Choose a machine and folder with /devconfig before sending.'));
  },
};

let port: RemoteCodingPort = unavailable;

export function setRemoteCodingPort(next: RemoteCodingPort | null): void {
  port = next ?? unavailable;
}

export function getRemoteCodingPort(): RemoteCodingPort {
  return port;
}

export type RemoteCheck = { kind: 'none' } | { kind: 'remote'; provider: RemoteProviderType; prompt: string; remote: RemoteRequest } | { kind: 'refused'; message: string };

/**
 * The remote part of a send: nothing when remote coding is off, the text is being edited or has no prefix;
 * otherwise the request, or the refusal text.
 */
export function resolveRemoteSend(
  text: string,
  context: { roomId: string; editing: boolean; filePaths: string[]; skillId?: string | null },
  remotePort: RemoteCodingPort = port,
): RemoteCheck {
  if (context.editing || !remotePort.isAvailable(context.roomId)) return { kind: 'none' };
  const prefix = parseRemotePrefix(text);
  if (!prefix) return { kind: 'none' };
  const prompt = prefix.prompt.trim();
  if (!prompt) return { kind: 'refused', message: emptyRemotePromptText(prefix.provider) };
  try {
    const remote = remotePort.getRemoteRequest(context.roomId, { provider: prefix.provider, prompt, filePaths: context.filePaths, skillId: context.skillId });
    return { kind: 'remote', provider: prefix.provider, prompt, remote };
  } catch (error) {
    if (error instanceof RemoteRequestRefusal) return { kind: 'refused', message: error.message };
    throw error;
  }
}

export interface SlashEntry {
  command: string;
  description: string;
  /** The text the entry puts in the composer; none opens the configuration instead. */
  insert?: string;
}

/** The slash menu's remote coding entries, offered while remote coding is available. */
export function getRemoteSlashEntries(): SlashEntry[] {
  return [
    { command: '/devconfig', description: t('chats:configureADevelopmentSession', 'Configure a development session') },
    { command: '/codex', description: t('chats:sendThisMessageToCodex', 'Send this message to Codex on your machine'), insert: '/codex ' },
    { command: '/claude', description: t('chats:sendThisMessageToClaudeCode', 'Send this message to Claude Code on your machine'), insert: '/claude ' },
  ];
}
