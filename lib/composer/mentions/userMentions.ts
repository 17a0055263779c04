import { useCallback, useEffect, useRef, useState } from 'react';

import { CORVESSA_ID } from '@/lib/messages';
import {
  EChannelMembershipPolicy,
  ERoomRole,
  getDmParticipantUserIds,
  getRoomMember,
  normalizeRoomRole,
  searchRoomMentions,
  useGetRoomMeta,
  type RoomMember,
  type RoomMeta,
} from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { extractUserMentions, type UserMention } from './extract';
import { EMentionCandidateType, parseMentionCandidates } from './suggestions';
import { ESpecialMention } from './triggers';

// After a send: the people it mentions who are not in the room, split into those the user can add (workspace
// members, contacts to invite) and those they cannot.

export interface AddableMember {
  userId: string;
  name: string;
  email?: string | null;
}

export interface InvitableContact {
  email: string;
  name: string;
  userId?: string | null;
}

export interface UnaddableMention {
  id: string;
  name: string;
}

export interface UserMentionsResult {
  members: AddableMember[];
  contacts: InvitableContact[];
  unaddable: UnaddableMention[];
}

export const NO_USER_MENTIONS: UserMentionsResult = Object.freeze({ members: [], contacts: [], unaddable: [] }) as UserMentionsResult;

export interface PeopleQuery {
  roomId: string;
  workspaceId?: string | null;
  name: string;
}

export interface WorkspaceContact {
  email: string;
  name: string;
  linkedUserId?: string | null;
}

/** Workspace member and contact searches; the people area supplies them. */
export interface PeopleLookupPort {
  searchWorkspaceMembers(query: PeopleQuery): Promise<AddableMember[]>;
  searchContacts(query: PeopleQuery): Promise<WorkspaceContact[]>;
}

// Until then the room's mention search answers both: it marks workspace members outside the room and contacts.
const mentionSearchPeople: PeopleLookupPort = {
  async searchWorkspaceMembers({ roomId, workspaceId, name }) {
    const found = parseMentionCandidates(await searchRoomMentions(roomId, { workspaceId: workspaceId ?? undefined, q: name, limit: 5 }));
    return found.filter((c) => c.type === EMentionCandidateType.Workspace).map((c) => ({ userId: c.id, name: c.name, email: c.email ?? null }));
  },
  async searchContacts({ roomId, workspaceId, name }) {
    const found = parseMentionCandidates(await searchRoomMentions(roomId, { workspaceId: workspaceId ?? undefined, q: name, limit: 5 }));
    return found
      .filter((c) => c.type === EMentionCandidateType.Contact && !!c.email)
      .map((c) => ({ email: c.email!, name: c.name, linkedUserId: c.id.includes('@') ? null : c.id }));
  },
};

let people: PeopleLookupPort = mentionSearchPeople;

export function setPeopleLookupPort(port: PeopleLookupPort | null): void {
  people = port ?? mentionSearchPeople;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const SPECIAL = new Set<string>([ESpecialMention.Here, ESpecialMention.All]);
const CAN_ADD_ROLES = new Set<ERoomRole>([ERoomRole.Owner, ERoomRole.Admin, ERoomRole.Member]);

/** The "{@}" mentions of a sent text with a label and an id, "here" and "all" left out, once per id. */
export function mentionedPeople(sent: string | readonly UserMention[]): UserMention[] {
  const all = typeof sent === 'string' ? (extractUserMentions(sent) ?? []) : sent.filter((m) => m.name && m.id);
  const seen = new Set<string>();
  return all.filter((m) => {
    if (SPECIAL.has(m.id) || SPECIAL.has(m.name) || seen.has(m.id)) return false;
    seen.add(m.id);
    return true;
  });
}

export interface ResolveMentionsInput {
  roomId: string;
  room: Pick<RoomMeta, 'isDm' | 'canonicalName' | 'membershipPolicy' | 'workspaceId'> & { ownershipLevel?: unknown };
  currentUserId: string | null | undefined;
  mentions: readonly UserMention[];
}

export interface ResolveMentionsDeps {
  getRoomMember(roomId: string, userId: string): Promise<RoomMember | null>;
  people: PeopleLookupPort;
}

async function nonMembers(roomId: string, mentions: readonly UserMention[], deps: ResolveMentionsDeps, uuidsOnly: boolean): Promise<UserMention[]> {
  const candidates = mentions.filter((m) => m.id !== CORVESSA_ID && (!uuidsOnly || UUID.test(m.id)));
  const members = await Promise.all(candidates.map((m) => deps.getRoomMember(roomId, m.id)));
  return candidates.filter((_, i) => !members[i]);
}

export async function resolveUserMentions(input: ResolveMentionsInput, deps: ResolveMentionsDeps): Promise<UserMentionsResult> {
  const { roomId, room, currentUserId, mentions } = input;
  if (mentions.length === 0) return NO_USER_MENTIONS;
  if (room.isDm) {
    const participants = new Set(getDmParticipantUserIds(room.canonicalName, currentUserId));
    const unaddable = mentions.filter((m) => m.id !== currentUserId && !participants.has(m.id)).map((m) => ({ id: m.id, name: m.name }));
    return { members: [], contacts: [], unaddable };
  }
  if (room.membershipPolicy === EChannelMembershipPolicy.WorkspaceMembership) {
    const outside = await nonMembers(roomId, mentions, deps, true);
    return { members: [], contacts: [], unaddable: outside.map((m) => ({ id: m.id, name: m.name })) };
  }
  const outside = await nonMembers(roomId, mentions, deps, false);
  if (outside.length === 0) return NO_USER_MENTIONS;
  if (!CAN_ADD_ROLES.has(normalizeRoomRole(room.ownershipLevel))) {
    return { members: [], contacts: [], unaddable: outside.map((m) => ({ id: m.id, name: m.name })) };
  }
  const members: AddableMember[] = [];
  const contacts: InvitableContact[] = [];
  const offered = new Set<string>();
  for (const mention of outside) {
    const query = { roomId, workspaceId: room.workspaceId, name: mention.name };
    const [found, known] = await Promise.all([deps.people.searchWorkspaceMembers(query), deps.people.searchContacts(query)]);
    const member = found.find((m) => m.userId === mention.id);
    if (member && !members.some((m) => m.userId === member.userId)) {
      members.push(member);
      if (member.email) offered.add(member.email.toLowerCase());
    }
    for (const contact of known) {
      const email = contact.email.toLowerCase();
      const matches = (!!contact.linkedUserId && contact.linkedUserId === mention.id) || email === mention.id.toLowerCase();
      if (!matches || offered.has(email)) continue;
      offered.add(email);
      contacts.push({ email, name: contact.name, userId: contact.linkedUserId ?? null });
    }
  }
  return { members, contacts, unaddable: [] };
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export function useUserMentions(roomId: string) {
  const meta = useGetRoomMeta(roomId);
  const [result, setResult] = useState<UserMentionsResult>(NO_USER_MENTIONS);
  const generation = useRef(0);
  const latestMeta = useRef(meta.data);
  useEffect(() => {
    latestMeta.current = meta.data;
  }, [meta.data]);

  const clearUserMentions = useCallback(() => {
    generation.current += 1;
    setResult(NO_USER_MENTIONS);
  }, []);
  useEffect(() => clearUserMentions, [roomId, clearUserMentions]);

  const checkNewUserMentions = useCallback(
    async (sent: string | readonly UserMention[]) => {
      const mentions = mentionedPeople(sent);
      const room = latestMeta.current;
      if (mentions.length === 0 || !room) return;
      const started = ++generation.current;
      try {
        const next = await resolveUserMentions({ roomId, room, currentUserId: currentUserId(), mentions }, { getRoomMember, people });
        if (started === generation.current) setResult(next);
      } catch (error) {
        console.warn('Could not check mentioned people:', error);
      }
    },
    [roomId],
  );

  return {
    userMentions: { members: result.members, contacts: result.contacts },
    unaddableMentions: result.unaddable,
    checkNewUserMentions,
    clearUserMentions,
    room: meta.data,
  };
}
