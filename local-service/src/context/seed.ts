import type { ChatContext } from '../chat/guard';
import type { ChatMessage } from '../chat/model';
import { normalizeRoomPath } from '../chat/fileRoutes';
import { seededRoomId, userIdOf } from '../chat/seed';

import type { ContextStore } from './store';

// The seeded workspace's context: #design has settled a few things and is linked into #launch-plan as a source,
// so the launch room's members (Jonas is not in #design) can read its memory, messages and the sketches file.

const SKETCHES_FILE = 'files/onboarding-sketches.md';
const SKETCHES = [
  '# Onboarding sketches',
  '',
  '1. Welcome: one line about Corvessa and a single "Get started" button.',
  '2. Name your workspace: the name field, with the team size as an optional choice.',
  '3. Invite: addresses or a link; "Skip for now" is the secondary button.',
  '4. First thread: a starter prompt ready to send.',
  '',
  'The profile photo moves to after the first message.',
].join('\n');

/** Stores a file in the room's file system and adds it to the message as an attachment. */
export function attachFile(chat: ChatContext, roomId: string, message: ChatMessage, fileName: string, contentType: string, body: Buffer) {
  const path = normalizeRoomPath(fileName.includes('/') ? fileName : `files/${fileName}`);
  chat.files?.write(roomId, path, { contentType, body });
  message.content.push({ type: 'file', attachment_id: path, storage_path: path, file_name: path.split('/').pop() ?? path, mime_type: contentType, stream_index: message.content.length });
  return { path, size: body.length };
}

export function seedContext(store: ContextStore, chat: ChatContext): void {
  const rooms = chat.store().rooms;
  const design = rooms.get(seededRoomId('design'));
  const launch = rooms.get(seededRoomId('launch-plan'));
  if (!design || !launch) return;
  const stamp = (id: string) => ({ id, subject: null });
  store.room(design.id).facts = {
    revision: 1,
    facts: [
      { ...stamp('design-fact-steps'), subject: 'Onboarding', text: 'The new onboarding flow has 4 screens: welcome, name your workspace, invite, first thread.' },
      { ...stamp('design-fact-invite'), subject: 'Invite step', text: "'Skip for now' is the secondary button, not a text link." },
      { ...stamp('design-fact-contrast'), subject: 'Palette', text: 'Small text must pass WCAG AA contrast on both themes.' },
    ],
  };
  store.links.push({ destinationId: launch.id, sourceId: design.id, createdBy: userIdOf('alex'), createdAt: Date.now(), revoked: false });
  const sketches = design.all.map((id) => design.messages.get(id)!).find((m) => m.content.some((c) => typeof c.text === 'string' && c.text.startsWith('First sketches are up')));
  if (sketches) attachFile(chat, design.id, sketches, SKETCHES_FILE, 'text/markdown', Buffer.from(SKETCHES, 'utf8'));
}
