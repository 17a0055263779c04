import { CORVESSA_ID } from '@/lib/messages';

import { ESpecialMention, SPECIAL_MENTIONS, toChannelLabel } from './triggers';

// The rows of each suggestion list, from what the service and the files area return.

export enum EMentionCandidateType {
  /** In the workspace but not in the room. */
  Workspace = 'WS',
  Contact = 'CONTACT',
}

export interface MentionCandidate {
  id: string;
  name: string;
  type?: string;
  email?: string | null;
  picture?: string | null;
}

export interface UserSuggestionItem {
  id: string;
  name: string;
  special?: ESpecialMention;
  notInRoom?: boolean;
  isContact?: boolean;
  email?: string | null;
  picture?: string | null;
}

/** The candidates of a mention search reply ({users: [...]}, or a bare list), unusable entries dropped. */
export function parseMentionCandidates(reply: unknown): MentionCandidate[] {
  const list = Array.isArray(reply) ? reply : Array.isArray((reply as { users?: unknown })?.users) ? (reply as { users: unknown[] }).users : [];
  return list.filter((item): item is MentionCandidate => !!item && typeof (item as MentionCandidate).id === 'string' && typeof (item as MentionCandidate).name === 'string');
}

export function specialMentionsFor(keyword: string): ESpecialMention[] {
  const word = keyword.toLowerCase();
  return SPECIAL_MENTIONS.filter((label) => label.startsWith(word));
}

/** Special mentions whose label starts with the keyword, then the search results once each, in the service's order. */
export function buildUserSuggestions(keyword: string, candidates: readonly MentionCandidate[], agentId: string = CORVESSA_ID): UserSuggestionItem[] {
  const items: UserSuggestionItem[] = specialMentionsFor(keyword).map((special) => ({ id: special, name: special, special }));
  const seen = new Set<string>();
  for (const candidate of candidates) {
    if (seen.has(candidate.id)) continue;
    seen.add(candidate.id);
    items.push({
      id: candidate.id,
      name: candidate.name,
      email: candidate.email ?? null,
      picture: candidate.picture ?? null,
      ...(candidate.type === EMentionCandidateType.Workspace && candidate.id !== agentId ? { notInRoom: true } : {}),
      ...(candidate.type === EMentionCandidateType.Contact ? { isContact: true } : {}),
    });
  }
  return items;
}

export interface RoomFileEntry {
  path: string;
  name?: string;
  isDirectory?: boolean;
}

export interface FileSuggestionItem {
  id: string;
  name: string;
  /** The parent folder, "/" at the root. */
  folder: string;
}

const baseName = (path: string) => path.replace(/\/+$/, '').split('/').pop() ?? path;

export function parentFolder(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  const cut = trimmed.lastIndexOf('/');
  return cut <= 0 ? '/' : trimmed.slice(0, cut);
}

/** The room's files (root entries left out) whose path holds the keyword, ignoring case. */
export function buildFileSuggestions(entries: readonly RoomFileEntry[], keyword: string): FileSuggestionItem[] {
  const word = keyword.toLowerCase();
  return entries
    .filter((entry) => entry.path !== '/' && entry.path !== '')
    .filter((entry) => entry.path.toLowerCase().includes(word))
    .map((entry) => ({ id: entry.path, name: entry.name || baseName(entry.path), folder: parentFolder(entry.path) }));
}

export interface ChannelSuggestionItem {
  id: string;
  name: string;
  memberCount?: number;
  /** The room's section, for its icon. */
  section?: string;
  isDm?: boolean;
  isThread?: boolean;
}

interface ChannelSearchEntry {
  channelId?: string;
  id?: string;
  channelName?: string;
  name?: string;
  displayName?: string;
  memberCount?: number;
  systemKey?: string;
  isDm?: boolean;
  isThread?: boolean;
}

/** The rooms of a channel search reply ({channels: [...]}), with their names as mention labels. */
export function buildChannelSuggestions(reply: unknown): ChannelSuggestionItem[] {
  const list = (reply as { channels?: unknown })?.channels;
  if (!Array.isArray(list)) return [];
  const items: ChannelSuggestionItem[] = [];
  for (const raw of list as ChannelSearchEntry[]) {
    const id = raw?.channelId ?? raw?.id;
    const name = toChannelLabel(String(raw?.channelName ?? raw?.displayName ?? raw?.name ?? ''));
    if (typeof id !== 'string' || !name) continue;
    items.push({ id, name, memberCount: raw.memberCount, section: raw.systemKey, isDm: raw.isDm, isThread: raw.isThread });
  }
  return items;
}
