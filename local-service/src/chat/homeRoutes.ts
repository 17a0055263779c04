import type { Router } from '../router';
import { BadRequest, readJson, sendJson } from '../http';

import { objectBody, type ChatContext } from './guard';
import { CORVESSA_ID } from './model';

// Test steering for the home list (the unified search it reads is local-service/src/search).

export function registerHomeRoutes(router: Router, chat: ChatContext): void {
  // Test steering: channels a person has pinned, and a channel where someone else mentions them many times.
  router.post('/__local/chat/home-seed', async ({ req, res }) => {
    const body = objectBody(await readJson(req));
    const store = chat.store();
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const person = store.people().find((p) => p.email === email);
    if (!person) throw new BadRequest(`No one with the address ${email} is in the workspace`);
    const pinned = Number(body.pinned ?? 0);
    const mentions = Number(body.mentions ?? 0);
    if (!Number.isInteger(pinned) || pinned < 0 || pinned > 100) throw new BadRequest('pinned must be a whole number from 0 to 100');
    if (!Number.isInteger(mentions) || mentions < 0 || mentions > 1000) throw new BadRequest('mentions must be a whole number from 0 to 1000');
    const author = store.people().find((p) => p.userId !== person.userId && p.userId !== CORVESSA_ID);
    const at = Date.now() - 3600000;
    const pinnedIds: string[] = [];
    for (let i = 0; i < pinned; i += 1) {
      const room = store.addRoom({ kind: 'CHANNEL', name: `pinned-${i + 1}`, createdBy: person.userId, members: [[person.userId, 'OWNER']], at: at + i * 1000 });
      store.setSection(person.userId, room.id, 'starred');
      pinnedIds.push(room.id);
    }
    let mentionRoom: string | null = null;
    if (mentions > 0 && author) {
      const room = store.addRoom({ kind: 'CHANNEL', name: 'mentions', createdBy: author.userId, members: [[author.userId, 'OWNER'], [person.userId, 'MEMBER']], at });
      for (let i = 0; i < mentions; i += 1) store.addMessage(room, { userId: author.userId, text: `{@}[${person.name}](mention://${person.userId}) ping ${i + 1}`, at: at + i });
      mentionRoom = room.id;
    }
    sendJson(res, 200, { pinned_ids: pinnedIds, mention_room_id: mentionRoom });
  });
}
