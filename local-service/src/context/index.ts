import type { ChatContext } from '../chat/guard';
import { objectBody } from '../chat/guard';
import { BadRequest, readJson, sendJson } from '../http';
import { teamOf } from '../routes/workspaces';
import type { ServiceContext } from '../server';

import { registerContextRoutes } from './routes';
import { attachFile, seedContext } from './seed';
import { ContextStore, type Facts, type Instructions } from './store';

export { ContextStore } from './store';

// Shared context, and its test steering under /__local/context: change a record behind the client's back, as
// another person's save would. Workspace roles are the team's (set by tests under /__local/workspaces/role).
export function registerContext(context: ServiceContext, chat: ChatContext): ContextStore {
  const { router, state } = context;
  const team = teamOf(state);
  const isManager = (userId: string) => team.isManager(userId);
  let store = new ContextStore(isManager);
  state.onReset(() => {
    store = new ContextStore(isManager);
    seedContext(store, chat);
  });
  registerContextRoutes(router, chat, () => store);

  const personByEmail = (email: unknown) => {
    if (typeof email !== 'string') throw new BadRequest('email must be an e-mail address');
    const person = [...chat.identity.people.values()].find((p) => p.email === email.trim().toLowerCase());
    if (!person) throw new BadRequest(`No one with the address ${email} has signed in`);
    return person;
  };

  router.post('/__local/context/bump', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const { scope, kind } = body;
    let record: Instructions | Facts;
    if (scope === 'room') {
      if (typeof body.room_id !== 'string' || !chat.store().rooms.has(body.room_id)) throw new BadRequest('room_id must name a room');
      if (kind !== 'instructions' && kind !== 'facts') throw new BadRequest('kind must be instructions or facts');
      record = store.room(body.room_id)[kind];
    } else if (scope === 'personal') {
      if (kind !== 'instructions' && kind !== 'privateFacts' && kind !== 'sharedFacts') throw new BadRequest('kind must be instructions, privateFacts or sharedFacts');
      record = store.person(chat.store().workspaceId, personByEmail(body.email).userId)[kind];
    } else if (scope === 'workspace') {
      if (kind !== 'instructions' && kind !== 'facts') throw new BadRequest('kind must be instructions or facts');
      record = store.workspace(chat.store().workspaceId)[kind];
    } else throw new BadRequest('scope must be room, personal or workspace');
    if ('text' in record) {
      if (body.text !== undefined && typeof body.text !== 'string') throw new BadRequest('text must be a string');
      if (typeof body.text === 'string') record.text = body.text;
    } else if (body.facts !== undefined) {
      if (!Array.isArray(body.facts) || !body.facts.every((f) => typeof f === 'string')) throw new BadRequest('facts must be a list of texts');
      record.facts = (body.facts as string[]).map((text, i) => ({ id: `bumped-${record.revision + 1}-${i}`, text, subject: null }));
    }
    record.revision += 1;
    sendJson(res, 200, { revision: record.revision });
  });

  // POST {room_id, message_id, file_name, content_type, text}: the message gets that file as an attachment.
  router.post('/__local/context/attach', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const room = typeof body.room_id === 'string' ? chat.store().rooms.get(body.room_id) : undefined;
    const message = room && typeof body.message_id === 'string' ? room.messages.get(body.message_id) : undefined;
    if (!room || !message) throw new BadRequest('room_id and message_id must name a stored message');
    if (typeof body.file_name !== 'string' || !body.file_name.trim() || typeof body.text !== 'string') throw new BadRequest('file_name and text are required');
    const contentType = typeof body.content_type === 'string' && body.content_type ? body.content_type : 'text/plain';
    sendJson(res, 200, attachFile(chat, room.id, message, body.file_name.trim(), contentType, Buffer.from(body.text, 'utf8')));
  });

  return store;
}
