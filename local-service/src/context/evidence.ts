import { decodeCursor, encodeCursor, signedIn, roomOf, type ChatContext } from '../chat/guard';
import { CORVESSA_AGENT, type ChatMessage, type ContentItem, type Room } from '../chat/model';
import { normalizeRoomPath } from '../chat/fileRoutes';
import { sendError, sendJson } from '../http';
import type { RouteContext, Router } from '../router';

import { roomMemory, type ContextStore, type Link } from './store';

// Evidence: what a linked source room lets a destination room read, checked on every request. The caller must be
// a member of the destination and the source linked into it with an active link; the source itself may be closed
// to them. "readme" is the source's memory as markdown, "messages" its messages newest first, "m:<id>" one of
// them; files are the bytes of an attachment of one of its messages.

export const EVIDENCE_PAGE_SIZE = 20;
const RECENT_IN_README = 5;
const EXCERPT_LENGTH = 140;
const MESSAGE_REF = /^m:([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$/i;

const isOffset = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;
const text = (value: unknown) => (typeof value === 'string' && value ? value : undefined);

const isAttachment = (item: ContentItem) => (item.type === 'file' || item.type === 'media') && !!text(item.storage_path ?? item.attachment_id);
const attachmentPath = (item: ContentItem) => normalizeRoomPath(String(item.storage_path ?? item.attachment_id));

// An agent's progress steps are not what it said: only its answer (and plain text items) count.
function spokenText(message: ChatMessage): string {
  return message.content
    .filter((item) => typeof item.text === 'string' && item.text && (item.msg_type === undefined || item.msg_type === 'answer'))
    .map((item) => item.text as string)
    .join('\n')
    .trim();
}

// The prose of a message on one line: table rows and code fences do not read as a quote.
function excerpt(message: ChatMessage): string {
  const prose = spokenText(message)
    .split('\n')
    .filter((line) => !/^\s*(\||```|~~~)/.test(line))
    .join(' ');
  const plain = prose.replace(/\s+/g, ' ').trim();
  return plain.length > EXCERPT_LENGTH ? `${plain.slice(0, EXCERPT_LENGTH - 1).trimEnd()}…` : plain;
}

export function registerEvidenceRoutes(router: Router, chat: ChatContext, context: () => ContextStore, inactiveReason: (link: Link) => string | null): void {
  const store = () => chat.store();

  const authorOf = (message: ChatMessage) => {
    if (message.role === 'assistant') return { id: CORVESSA_AGENT.userId, name: CORVESSA_AGENT.name, role: 'assistant' };
    return { id: message.userId, name: store().person(message.userId)?.name ?? 'Someone', role: message.role };
  };

  const visibleMessages = (source: Room) =>
    [...source.all]
      .reverse()
      .map((id) => source.messages.get(id)!)
      .filter((m) => !m.isDeleted && m.role !== 'system');

  const messageWire = (message: ChatMessage) => ({
    id: message.id,
    author: authorOf(message),
    created_at: new Date(message.at).toISOString(),
    text: spokenText(message),
    attachments: message.content.filter(isAttachment).map((item) => {
      const path = attachmentPath(item);
      return { path, file_name: text(item.file_name) ?? path.split('/').pop() ?? path, mime_type: text(item.mime_type) ?? null };
    }),
  });

  // The source's memory as one document: what it has settled on, then its latest messages, each cited.
  const readme = (source: Room) => {
    const lines = [`# ${source.name}`];
    if (source.description) lines.push('', source.description);
    const memory = roomMemory(context().room(source.id));
    for (const node of memory) {
      lines.push('', `## ${node.title}`, '', node.content);
      for (const child of node.children) lines.push(`- **${child.title}**: ${child.content}`);
    }
    const recent = visibleMessages(source).slice(0, RECENT_IN_README);
    if (recent.length) {
      lines.push('', '## Recent discussion', '');
      for (const message of recent) lines.push(`- **${authorOf(message).name}**: ${excerpt(message) || '(attachment)'} [m:${message.id}]`);
    } else lines.push('', 'Nothing has been discussed here yet.');
    return lines.join('\n');
  };

  /** The source when the caller may read it through the destination; otherwise the refusal is sent. */
  const readable = (ctx: RouteContext): { source: Room } | undefined => {
    const person = signedIn(chat, ctx);
    const destination = person && roomOf(chat, ctx, person.userId);
    if (!person || !destination) return undefined;
    const link = context().link(destination.id, ctx.params.sourceId.toLowerCase());
    const source = link && store().rooms.get(link.sourceId);
    if (!link || !source) {
      sendError(ctx.res, 404, { error: 'This source is not linked to this room.', code: 'source_not_linked' });
      return undefined;
    }
    if (inactiveReason(link) !== null) {
      sendError(ctx.res, 403, { error: 'This source cannot be read through this room right now.', code: 'link_inactive' });
      return undefined;
    }
    return { source };
  };

  const sourceWire = (source: Room) => ({ id: source.id, name: source.name });

  router.get('/api/v1/channels/:roomId/context/sources/:sourceId', (ctx) => {
    const found = readable(ctx);
    if (!found) return;
    const { source } = found;
    const ref = ctx.url.searchParams.get('ref') || 'readme';
    if (ref === 'readme') {
      sendJson(ctx.res, 200, { ref, kind: 'document', source: sourceWire(source), markdown: readme(source), messages: [], next_cursor: null });
      return;
    }
    if (ref === 'messages') {
      const offset = decodeCursor(ctx.url.searchParams.get('cursor'), isOffset) ?? 0;
      const all = visibleMessages(source);
      const page = all.slice(offset, offset + EVIDENCE_PAGE_SIZE);
      const next = offset + EVIDENCE_PAGE_SIZE < all.length ? encodeCursor(offset + EVIDENCE_PAGE_SIZE) : null;
      sendJson(ctx.res, 200, { ref, kind: 'messages', source: sourceWire(source), markdown: null, messages: page.map(messageWire), next_cursor: next });
      return;
    }
    const cited = MESSAGE_REF.exec(ref);
    const message = cited ? source.messages.get(cited[1].toLowerCase()) : undefined;
    if (!message || message.isDeleted || message.role === 'system') {
      sendError(ctx.res, 404, { error: 'That part of the source is not available.', code: 'evidence_ref_not_found' });
      return;
    }
    sendJson(ctx.res, 200, { ref: `m:${message.id}`, kind: 'messages', source: sourceWire(source), markdown: null, messages: [messageWire(message)], next_cursor: null });
  });

  // Only files attached to the source's own messages, never any other path of its file system.
  router.get('/api/v1/channels/:roomId/context/sources/:sourceId/files/:fileName', (ctx) => {
    const found = readable(ctx);
    if (!found) return;
    const path = normalizeRoomPath(ctx.params.fileName);
    const attached = visibleMessages(found.source).some((m) => m.content.some((item) => isAttachment(item) && attachmentPath(item) === path));
    const file = attached ? chat.files?.read(found.source.id, path) : undefined;
    if (!file) {
      sendError(ctx.res, 404, { error: 'File not found.', code: 'file_not_found' });
      return;
    }
    const name = path.split('/').pop() ?? 'file';
    ctx.res.writeHead(200, {
      'Content-Type': file.contentType,
      'Content-Length': file.body.length,
      'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      'Cache-Control': 'private, no-store',
    });
    ctx.res.end(ctx.req.method === 'HEAD' ? undefined : file.body);
  });
}
