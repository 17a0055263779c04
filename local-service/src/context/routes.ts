import { decodeCursor, encodeCursor, objectBody, roomOf, signedIn, type ChatContext } from '../chat/guard';
import { CORVESSA_ID, type Room } from '../chat/model';
import { displayName, messageToWire } from '../chat/wire';
import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import { registerEvidenceRoutes } from './evidence';
import {
  ContextStore,
  EditError,
  roomMemory,
  seedPersonalMemory,
  setFacts,
  setInstructions,
  workspaceMemory,
  type Facts,
  type Instructions,
  type Link,
  type MemoryNode,
} from './store';

// The shared-context API: room, personal and workspace instructions, facts and memory with revision-checked
// edits; links between rooms; a room's seal. A 409 carries no record: the client reloads what is current.

export const LINKS_PAGE_SIZE = 10;
const WORKSPACE_MEMORY_REFRESH_MS = 15 * 60 * 1000;

const instructionsWire = (i: Instructions) => ({ text: i.text, revision: i.revision });
const factsWire = (f: Facts) => ({ facts: f.facts.map((x) => ({ id: x.id, text: x.text, subject: x.subject })), revision: f.revision });
const nodeWire = (n: MemoryNode): Record<string, unknown> => ({ id: n.id, title: n.title, content: n.content, updated_at: n.updatedAt, children: n.children.map(nodeWire) });

function findNode(nodes: MemoryNode[], id: string): MemoryNode | undefined {
  for (const node of nodes) {
    if (node.id === id) return node;
    const inner = findNode(node.children, id);
    if (inner) return inner;
  }
  return undefined;
}

function sendEditError(ctx: RouteContext, error: unknown): void {
  if (error instanceof EditError) sendError(ctx.res, error.status, { error: error.message, code: error.code });
  else throw error;
}

const isOffset = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

export function registerContextRoutes(router: Router, chat: ChatContext, context: () => ContextStore): void {
  const store = () => chat.store();

  const workspaceOf = (ctx: RouteContext): string | undefined => {
    if (ctx.params.workspaceId === store().workspaceId) return ctx.params.workspaceId;
    sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
    return undefined;
  };

  // Room edits and link changes are announced in the room, so every member sees them.
  const postNotice = (room: Room, text: string) => {
    const message = store().addMessage(room, { userId: CORVESSA_ID, role: 'system', text, at: Date.now() });
    chat.announce?.(room, { event: 'new_message', ...messageToWire(store(), room, message) });
  };

  const hasMessages = (room: Room) => room.all.some((id) => !room.messages.get(id)?.isDeleted);
  const roomRecordWire = (room: Room, userId: string) => ({ can_edit: hasMessages(room) && store().isMember(room, userId), has_messages: hasMessages(room) });

  // ---- room instructions, facts and memory

  router.get('/api/v1/channels/:roomId/context/instructions', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    sendJson(ctx.res, 200, { ...instructionsWire(context().room(room.id).instructions), ...roomRecordWire(room, person.userId) });
  });

  router.get('/api/v1/channels/:roomId/context/facts', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    sendJson(ctx.res, 200, { ...factsWire(context().room(room.id).facts), ...roomRecordWire(room, person.userId) });
  });

  const roomEdit = (kind: 'instructions' | 'facts') => async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    const body = objectBody(await readJson(ctx.req));
    if (!hasMessages(room)) {
      sendError(ctx.res, 422, { error: 'You can add instructions and facts after the first message.', code: 'room_empty' });
      return;
    }
    const record = context().room(room.id);
    try {
      if (kind === 'instructions') setInstructions(record.instructions, body.text, body.revision);
      else setFacts(record.facts, body.facts, body.revision);
    } catch (error) {
      sendEditError(ctx, error);
      return;
    }
    const who = store().person(person.userId)?.name ?? 'Someone';
    postNotice(room, kind === 'instructions' ? `${who} updated this room's instructions.` : `${who} updated this room's facts.`);
    const wire = kind === 'instructions' ? instructionsWire(record.instructions) : factsWire(record.facts);
    sendJson(ctx.res, 200, { ...wire, ...roomRecordWire(room, person.userId) });
  };
  router.put('/api/v1/channels/:roomId/context/instructions', roomEdit('instructions'));
  router.put('/api/v1/channels/:roomId/context/facts', roomEdit('facts'));

  router.get('/api/v1/channels/:roomId/context/memory', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    sendJson(ctx.res, 200, { nodes: roomMemory(context().room(room.id)).map(nodeWire), updated_at: new Date().toISOString() });
  });

  router.get('/api/v1/channels/:roomId/context/memory/:nodeId', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    const node = findNode(roomMemory(context().room(room.id)), ctx.params.nodeId);
    if (node) sendJson(ctx.res, 200, nodeWire(node));
    else sendError(ctx.res, 404, { error: 'This memory entry no longer exists.', code: 'memory_node_not_found' });
  });

  // ---- seal

  router.get('/api/v1/channels/:roomId/context/seal', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    sendJson(ctx.res, 200, { sealed: context().room(room.id).sealed, can_edit: store().canManage(room, person.userId) });
  });

  router.put('/api/v1/channels/:roomId/context/seal', async (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    const body = objectBody(await readJson(ctx.req));
    if (typeof body.sealed !== 'boolean') throw new BadRequest('sealed must be a boolean');
    if (!store().canManage(room, person.userId)) {
      sendError(ctx.res, 403, { error: 'Only the room’s owners and admins can change this.', code: 'forbidden' });
      return;
    }
    const record = context().room(room.id);
    if (record.sealed !== body.sealed) {
      record.sealed = body.sealed;
      // Sealing revokes the room's links for good; unsealing brings none back.
      if (body.sealed) for (const link of context().links) if (link.sourceId === room.id) link.revoked = true;
      postNotice(room, body.sealed ? 'This room now keeps its context to itself.' : 'This room can be used as a context source again.');
    }
    sendJson(ctx.res, 200, { sealed: record.sealed, can_edit: true });
  });

  // ---- links

  const roomById = (id: string) => store().rooms.get(id);

  const inactiveReason = (link: Link): string | null => {
    if (link.forcedReason) return link.forcedReason;
    const source = roomById(link.sourceId);
    const destination = roomById(link.destinationId);
    if (!source) return 'source_unavailable';
    if (!destination) return 'destination_unavailable';
    if (source.id === destination.id) return 'same_room';
    if (source.kind !== 'CHANNEL') return 'source_kind';
    if (source.workspaceId !== destination.workspaceId) return 'different_workspace';
    if (link.revoked) return 'grant_revoked';
    if (context().room(source.id).sealed) return 'source_sealed';
    return null;
  };

  const canRemove = (link: Link, userId: string) => {
    if (link.createdBy === userId) return true;
    return [link.sourceId, link.destinationId].some((id) => {
      const room = roomById(id);
      return !!room && store().canManage(room, userId);
    });
  };

  router.get('/api/v1/channels/:roomId/context/links', (ctx) => {
    const person = signedIn(chat, ctx);
    const room = person && roomOf(chat, ctx, person.userId);
    if (!person || !room) return;
    const direction = ctx.url.searchParams.get('direction') ?? 'incoming';
    if (direction !== 'incoming' && direction !== 'outgoing') throw new BadRequest('direction must be incoming or outgoing');
    const offset = decodeCursor(ctx.url.searchParams.get('cursor'), isOffset) ?? 0;
    const all = context()
      .links.filter((l) => (direction === 'incoming' ? l.destinationId === room.id : l.sourceId === room.id))
      .sort((a, b) => b.createdAt - a.createdAt);
    const page = all.slice(offset, offset + LINKS_PAGE_SIZE);
    const links = page.map((link) => {
      const reason = inactiveReason(link);
      const other = roomById(direction === 'incoming' ? link.sourceId : link.destinationId);
      const visible = other && store().canSee(other, person.userId);
      return {
        destination_id: link.destinationId,
        source_id: link.sourceId,
        name: visible ? displayName(store(), other, person.userId) : null,
        active: reason === null,
        reason,
        can_remove: canRemove(link, person.userId),
      };
    });
    const sealed = context().room(room.id).sealed;
    const canCreate = store().isMember(room, person.userId) && (direction === 'incoming' || (room.kind === 'CHANNEL' && !sealed));
    const reply: Record<string, unknown> = {
      links,
      next_cursor: offset + LINKS_PAGE_SIZE < all.length ? encodeCursor(offset + LINKS_PAGE_SIZE) : null,
      can_create: canCreate,
    };
    if (direction === 'incoming') reply.member_count = store().memberIds(room).length;
    sendJson(ctx.res, 200, reply);
  });

  router.put('/api/v1/channels/:roomId/context/links/:sourceId', async (ctx) => {
    const person = signedIn(chat, ctx);
    const destination = person && roomOf(chat, ctx, person.userId);
    if (!person || !destination) return;
    const source = roomById(ctx.params.sourceId);
    if (!source || !store().isMember(source, person.userId)) {
      sendError(ctx.res, 403, { error: 'You can only link rooms you are a member of.', code: 'forbidden' });
      return;
    }
    if (source.id === destination.id) {
      sendError(ctx.res, 422, { error: 'A room cannot link to itself.', code: 'same_room' });
      return;
    }
    let link = context().link(destination.id, source.id);
    if (!link) {
      link = { destinationId: destination.id, sourceId: source.id, createdBy: person.userId, createdAt: Date.now(), revoked: false };
      context().links.push(link);
      const who = store().person(person.userId)?.name ?? 'Someone';
      postNotice(destination, `${who} linked ${displayName(store(), source, person.userId)} as a context source.`);
      postNotice(source, `${who} linked this room as a context source of ${displayName(store(), destination, person.userId)}.`);
    }
    const reason = inactiveReason(link);
    sendJson(ctx.res, 200, { destination_id: link.destinationId, source_id: link.sourceId, active: reason === null, reason, can_remove: true });
  });

  router.delete('/api/v1/channels/:roomId/context/links/:sourceId', (ctx) => {
    const person = signedIn(chat, ctx);
    if (!person) return;
    const link = context().link(ctx.params.roomId, ctx.params.sourceId);
    if (!link) {
      sendError(ctx.res, 404, { error: 'This link no longer exists.', code: 'link_not_found' });
      return;
    }
    if (!canRemove(link, person.userId)) {
      sendError(ctx.res, 403, { error: 'Only the link’s creator or the rooms’ admins can remove it.', code: 'forbidden' });
      return;
    }
    context().links = context().links.filter((l) => l !== link);
    sendEmpty(ctx.res);
  });

  registerEvidenceRoutes(router, chat, context, inactiveReason);

  // ---- personal context

  const personalWire = (workspaceId: string, userId: string) => {
    const record = context().person(workspaceId, userId);
    seedPersonalMemory(record, store().person(userId)?.name ?? 'You');
    return {
      instructions: instructionsWire(record.instructions),
      private_facts: factsWire(record.privateFacts),
      shared_facts: factsWire(record.sharedFacts),
      memory: { nodes: record.memory.map(nodeWire), updated_at: record.memory[0]?.updatedAt ?? null },
    };
  };

  router.get('/api/v1/workspaces/:workspaceId/context/me', (ctx) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    sendJson(ctx.res, 200, personalWire(workspaceId, person.userId));
  });

  const personalEdit = (kind: 'instructions' | 'privateFacts' | 'sharedFacts') => async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const body = objectBody(await readJson(ctx.req));
    const record = context().person(workspaceId, person.userId);
    try {
      if (kind === 'instructions') sendJson(ctx.res, 200, instructionsWire(setInstructions(record.instructions, body.text, body.revision)));
      else sendJson(ctx.res, 200, factsWire(setFacts(record[kind], body.facts, body.revision)));
    } catch (error) {
      sendEditError(ctx, error);
    }
  };
  router.put('/api/v1/workspaces/:workspaceId/context/me/instructions', personalEdit('instructions'));
  router.put('/api/v1/workspaces/:workspaceId/context/me/facts/private', personalEdit('privateFacts'));
  router.put('/api/v1/workspaces/:workspaceId/context/me/facts/shared', personalEdit('sharedFacts'));

  router.put('/api/v1/workspaces/:workspaceId/context/me/facts/:factId/visibility', async (ctx) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const body = objectBody(await readJson(ctx.req));
    if (body.visibility !== 'PRIVATE' && body.visibility !== 'SHARED') throw new BadRequest('visibility must be PRIVATE or SHARED');
    const record = context().person(workspaceId, person.userId);
    const [from, to] = body.visibility === 'SHARED' ? [record.privateFacts, record.sharedFacts] : [record.sharedFacts, record.privateFacts];
    const fact = from.facts.find((f) => f.id === ctx.params.factId);
    if (!fact) {
      const already = to.facts.some((f) => f.id === ctx.params.factId);
      if (!already) {
        sendError(ctx.res, 404, { error: 'This fact no longer exists.', code: 'fact_not_found' });
        return;
      }
    } else {
      from.facts = from.facts.filter((f) => f !== fact);
      to.facts = [...to.facts, fact];
      from.revision += 1;
      to.revision += 1;
    }
    sendJson(ctx.res, 200, personalWire(workspaceId, person.userId));
  });

  router.delete('/api/v1/workspaces/:workspaceId/context/me/memory', (ctx) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const record = context().person(workspaceId, person.userId);
    record.memorySeeded = true;
    record.memory = [];
    sendEmpty(ctx.res);
  });

  // ---- workspace context

  let refreshedAt = Date.now();
  router.get('/api/v1/workspaces/:workspaceId/context', (ctx) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const record = context().workspace(workspaceId);
    sendJson(ctx.res, 200, { instructions: instructionsWire(record.instructions), facts: factsWire(record.facts), can_edit: context().canManageWorkspace(person.userId) });
  });

  router.get('/api/v1/workspaces/:workspaceId/context/memory', (ctx) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const ref = ctx.url.searchParams.get('ref') || 'workspace';
    if (ref !== 'workspace') {
      sendError(ctx.res, 404, { error: 'No memory under that name.', code: 'memory_not_found' });
      return;
    }
    if (Date.now() - refreshedAt >= WORKSPACE_MEMORY_REFRESH_MS) refreshedAt = Date.now();
    const record = context().workspace(workspaceId);
    const nodes = workspaceMemory(record, context().sharedFactsOf(workspaceId), refreshedAt);
    sendJson(ctx.res, 200, { nodes: nodes.map(nodeWire), refreshed_at: new Date(refreshedAt).toISOString() });
  });

  const workspaceEdit = (kind: 'instructions' | 'facts') => async (ctx: RouteContext) => {
    const person = signedIn(chat, ctx);
    const workspaceId = person && workspaceOf(ctx);
    if (!person || !workspaceId) return;
    const body = objectBody(await readJson(ctx.req));
    if (!context().canManageWorkspace(person.userId)) {
      sendError(ctx.res, 403, { error: 'Only workspace owners and admins can edit workspace context.', code: 'forbidden' });
      return;
    }
    const record = context().workspace(workspaceId);
    try {
      if (kind === 'instructions') sendJson(ctx.res, 200, instructionsWire(setInstructions(record.instructions, body.text, body.revision)));
      else sendJson(ctx.res, 200, factsWire(setFacts(record.facts, body.facts, body.revision)));
    } catch (error) {
      sendEditError(ctx, error);
    }
  };
  router.put('/api/v1/workspaces/:workspaceId/context/instructions', workspaceEdit('instructions'));
  router.put('/api/v1/workspaces/:workspaceId/context/facts', workspaceEdit('facts'));
}
