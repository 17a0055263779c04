import { addReaction, deleteMessage, editMessage, getMessageBookmarks, getMessages, getReplyMessages, parseMessage, submitMessageFeedback } from './api';
import { CORVESSA_USER_MESSAGE_FIELDS } from './ids';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

interface Call {
  url: string;
  method: string;
  body?: BodyInit | null;
}

let calls: Call[] = [];
let reply: unknown = {};

beforeEach(() => {
  calls = [];
  reply = {};
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (url: string, init: RequestInit) => {
    calls.push({ url, method: String(init.method), body: init.body });
    return { status: 200, ok: true, text: async () => JSON.stringify(reply) };
  });
});

const API = 'http://api.test/api/v1/messages';

describe('messages API', () => {
  it('asks for history with its parameters in order, leaving out an absent anchor', async () => {
    await getMessages({ roomId: 'r1', limit: 50, direction: 'before' });
    await getMessages({ roomId: 'r1', limit: 50, direction: 'around', anchorMessageId: 'm1', repliesView: true });
    await getReplyMessages({ roomId: 'r1', threadRootId: 't1', limit: 50, direction: 'after', anchorMessageId: 'm2' });
    expect(calls.map((c) => c.url)).toEqual([
      `${API}/r1/history?limit=50&direction=before&include_deleted=false&replies_view=false`,
      `${API}/r1/history?limit=50&direction=around&anchor_message_id=m1&include_deleted=false&replies_view=true`,
      `${API}/r1/replies/t1/history?limit=50&direction=after&anchor_message_id=m2&include_deleted=false`,
    ]);
  });

  it('reads the page and its cursors; a null cursor is absent', async () => {
    reply = { conversation: { messages: [{ id: 'm1', role: 'user', content: [], thread_root_id: null }] }, next_before_message_id: null, next_after_message_id: 'm1' };
    const page = await getMessages({ roomId: 'r1', limit: 50, direction: 'before' });
    expect(page).toEqual({ messages: [expect.objectContaining({ id: 'm1', threadRootId: null })], nextAfterMessageId: 'm1' });
    expect('nextBeforeMessageId' in page).toBe(false);

    reply = { conversation: {} };
    await expect(getReplyMessages({ roomId: 'r1', threadRootId: 't1', limit: 50, direction: 'before' })).resolves.toEqual({ messages: [], replyRootMessage: {} });
  });

  it('deleting sends the message id as a query parameter and no body', async () => {
    await deleteMessage('r1', 'm 1');
    expect(calls[0]).toMatchObject({ url: `${API}/r1/delete?message_id=m%201`, method: 'DELETE' });
    expect(calls[0].body).toBeUndefined();
  });

  it('bookmarks with scope "all" send no scope, and no "?" when nothing else is set', async () => {
    await getMessageBookmarks({ scope: 'all' });
    await getMessageBookmarks();
    await getMessageBookmarks({ scope: 'channels', cursor: 'c1', limit: 20 });
    expect(calls.map((c) => c.url)).toEqual([`${API}/bookmarks`, `${API}/bookmarks`, `${API}/bookmarks?scope=channels&cursor=c1&limit=20`]);
  });

  it('edits, reactions and feedback send their bodies as the service names them', async () => {
    await editMessage('r1', 'm1', { messageText: 'new', filePaths: ['a'] });
    await addReaction('r1', 'm1', '👍');
    await submitMessageFeedback({ roomId: 'r1', messageId: 'm1', rating: 'good', issueType: 'bug', details: '  fine  ' });
    expect(calls.map((c) => [c.method, c.url, JSON.parse(String(c.body))])).toEqual([
      ['PATCH', `${API}/r1/edit/m1`, { message_text: 'new', file_paths: ['a'] }],
      ['POST', `${API}/r1/m1/reactions`, { emoji: '👍', action: 'add' }],
      ['PUT', `${API}/r1/m1/feedback`, { rating: 'good', details: 'fine' }],
    ]);
  });
});

describe('parseMessage', () => {
  it('lays the agent under a message without its own author, and keeps reactions as sent', () => {
    const reactions = { thumbs_up: { count: 1, users: ['user_1'] } };
    expect(parseMessage({ id: 'm1', role: 'assistant', content: [], reactions })).toEqual({ id: 'm1', role: 'assistant', content: [], reactions, ...CORVESSA_USER_MESSAGE_FIELDS });
    expect(parseMessage({ id: 'm2', user_id: 'u1', user_name: 'Ann', user_email: null })).toMatchObject({ userId: 'u1', userName: 'Ann', userEmail: CORVESSA_USER_MESSAGE_FIELDS.userEmail });
  });
});
