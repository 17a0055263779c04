import { COMMON_REACTIONS, buildMessageLink, messageMarkdown, quickReactions, roomPathInTab } from './index';

describe('quickReactions', () => {
  it.each<[string, string[], string[]]>([
    ['no recents: the seven common ones in order', [], [...COMMON_REACTIONS]],
    ['two recents first, then the first five common ones not among them', ['🎉', '😂'], ['🎉', '😂', '👍', '❤️', '😮', '😢', '🙏']],
    ['custom shortcodes are skipped', [':party-parrot:', '👀', ':shipit:'], ['👀', '👍', '❤️', '😂', '😮', '😢', '🙏']],
    ['more than seven recents: the newest seven', ['1️⃣', '2️⃣', '3️⃣', '4️⃣', '5️⃣', '6️⃣', '7️⃣', '8️⃣'], ['1️⃣', '2️⃣', '3️⃣', '4️⃣', '5️⃣', '6️⃣', '7️⃣']],
    ['a repeated recent counts once', ['🔥', '🔥', '👍'], ['🔥', '👍', '❤️', '😂', '😮', '😢', '🙏']],
  ])('%s', (_name, recent, expected) => {
    expect(quickReactions(recent)).toEqual(expected);
  });
});

describe('buildMessageLink', () => {
  const base = { origin: 'https://app.example.test', roomId: 'room 1', messageId: 'm-2' };
  it.each<[string, Parameters<typeof buildMessageLink>[0], string]>([
    ['a room in the home tab', { ...base, pathname: '/h/room%201' }, 'https://app.example.test/h/room%201?messageId=m-2&main=channel'],
    ['an open thread adds its root and the replies view', { ...base, pathname: '/h/room%201', threadRootId: 'r&1' }, 'https://app.example.test/h/room%201?messageId=m-2&threadRootId=r%261&main=replies'],
    ['the threads tab keeps its path', { ...base, pathname: '/r/room%201' }, 'https://app.example.test/r/room%201?messageId=m-2&main=channel'],
    ['the activities tab links to the home tab', { ...base, pathname: '/n/notif-9/r/room%201' }, 'https://app.example.test/h/room%201?messageId=m-2&main=channel'],
    ['a page without the room links to the home tab; a trailing slash of the origin is dropped', { ...base, origin: 'https://app.example.test/', pathname: '/settings' }, 'https://app.example.test/h/room%201?messageId=m-2&main=channel'],
  ])('%s', (_name, args, expected) => {
    expect(buildMessageLink(args)).toBe(expected);
  });

  it('keeps a nested tab path up to the room', () => {
    expect(roomPathInTab('/b/bm-1/r/room-2/extra', 'room-2')).toBe('/b/bm-1/r/room-2');
  });
});

describe('messageMarkdown', () => {
  it('joins the text items with newlines and leaves other items out', () => {
    const content = [
      { type: 'text', text: '**Hello**' },
      { type: 'media', fileName: 'a.png' },
      { type: 'code', code: 'x = 1' },
      { type: 'text', text: 'second' },
    ];
    expect(messageMarkdown({ content })).toBe('**Hello**\nsecond');
  });
});
