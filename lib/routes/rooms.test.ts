import {
  EHomeTab,
  ERoomMain,
  ERoomPanel,
  ERoomTab,
  getAllRepliesThreadRoute,
  getBookmarkRoute,
  getDraftsSentRoute,
  getHomeRoute,
  getRoomRoute,
  getRoomTabFallbackRoute,
  parseRoomRouteParams,
} from './rooms';

const CLEARED = 'messageId=&threadRootId=&main=&panel=&attachments=&attachmentIndex=';

function query(route: string): URLSearchParams {
  return new URLSearchParams(route.split('?')[1] ?? '');
}

describe('room routes', () => {
  test.each([
    [ERoomTab.Home, '/h/abc'],
    [ERoomTab.Threads, '/r/abc'],
    [ERoomTab.DMs, '/d/abc'],
    [ERoomTab.Live, '/live/abc'],
    [ERoomTab.Activities, '/n/r/abc'],
  ])('tab %s has the base path %s', (tab, path) => {
    expect(getRoomRoute('abc', tab).split('?')[0]).toBe(path);
  });

  test('unset parameters are written empty so that a navigation clears them', () => {
    expect(getRoomRoute('abc')).toBe(`/h/abc?${CLEARED}&tab=&creationType=&returnTo=&returnFrom=&instant=`);
  });

  test('set parameters keep their order, arrays repeat and creationType stays empty', () => {
    const route = getRoomRoute('a b', ERoomTab.Home, {
      messageId: 'm1',
      threadRootId: 't1',
      main: ERoomMain.Replies,
      panel: ERoomPanel.Files,
      attachments: ['x', 'y'],
      attachmentIndex: 0,
      tab: EHomeTab.Dms,
      returnTo: '/n/drafts?tab=home',
      instant: true,
    });
    expect(route.startsWith('/h/a%20b?messageId=m1&threadRootId=t1&main=replies&panel=files&attachments=x&attachments=y&attachmentIndex=0&tab=dms')).toBe(true);
    const q = query(route);
    expect(q.get('creationType')).toBe('');
    expect(q.get('returnTo')).toBe('/n/drafts?tab=home');
    expect(q.get('instant')).toBe('true');
  });

  test('a room id cannot add path segments or query keys', () => {
    expect(getRoomRoute('../x?tab=dms').split('?')[0]).toBe('/h/..%2Fx%3Ftab%3Ddms');
  });
});

describe('home routes', () => {
  test('without a room: /h with the cleared parameters, the tab and the creation type', () => {
    expect(getHomeRoute(EHomeTab.Threads, { creationType: 'thread' })).toBe(
      `/h?${CLEARED}&tab=threads&creationType=thread&returnTo=&returnFrom=`,
    );
  });

  test('with a room: the room on the home tab with the scope as its tab', () => {
    const route = getHomeRoute(EHomeTab.Channels, { roomId: 'r1', messageId: 'm1' });
    expect(route.split('?')[0]).toBe('/h/r1');
    expect(query(route).get('tab')).toBe('channels');
    expect(query(route).get('messageId')).toBe('m1');
  });
});

describe('bookmark, replies and drafts routes', () => {
  test.each([
    ['a message', 'm1', undefined, 'messageId=m1&main=channel'],
    ['a thread root', 'm1', 'm1', 'messageId=m1&main=channel'],
    ['a reply', 'm2', 'm1', 'messageId=m2&threadRootId=m1&main=replies'],
  ])('%s', (_, messageId, rootId, expected) => {
    expect(getBookmarkRoute('bk', 'r1', messageId, rootId)).toBe(`/b/bk/r/r1?${expected}`);
  });

  test('a followed thread opens in the replies layout', () => {
    expect(getAllRepliesThreadRoute('r1', 'root')).toBe('/n/replies/r/r1?main=replies&threadRootId=root');
  });

  test.each([
    ['drafts', '/n/drafts'],
    ['draft', '/n/draft'],
    ['sent', '/n/sent'],
  ] as const)('%s list', (list, path) => {
    expect(getDraftsSentRoute(list)).toBe(`${path}?tab=home&filter=&creationType=&returnTo=&returnFrom=`);
  });
});

describe('tab fallbacks', () => {
  test.each([
    [ERoomTab.Home, EHomeTab.Dms, '/h?'],
    [ERoomTab.Threads, null, '/r'],
    [ERoomTab.DMs, null, '/d'],
    [ERoomTab.Live, null, '/live'],
    [ERoomTab.Activities, null, '/n'],
  ])('%s', (tab, homeTab, prefix) => {
    const route = getRoomTabFallbackRoute(tab, homeTab);
    expect(route.startsWith(prefix)).toBe(true);
    if (tab === ERoomTab.Home) expect(query(route).get('tab')).toBe('dms');
  });
});

describe('reading a room route', () => {
  test('empty values are unset and unknown values are dropped', () => {
    expect(
      parseRoomRouteParams({ messageId: '', threadRootId: 't', main: 'bogus', panel: 'files', tab: 'nope', attachmentIndex: 'x', instant: '' }),
    ).toEqual({
      messageId: null,
      threadRootId: 't',
      main: null,
      panel: ERoomPanel.Files,
      attachments: [],
      attachmentIndex: null,
      tab: null,
      returnTo: null,
      returnFrom: null,
      instant: false,
    });
  });

  test.each([
    ['/n/drafts?tab=home', '/n/drafts?tab=home'],
    ['//evil.example', null],
    ['https://evil.example', null],
    ['/\\evil.example', null],
    ['javascript:alert(1)', null],
    ['h/abc', null],
  ])('returnTo %j is kept as %j', (value, expected) => {
    const params = parseRoomRouteParams({ returnTo: value, returnFrom: value });
    expect(params.returnTo).toBe(expected);
    expect(params.returnFrom).toBe(expected);
  });

  test('a built route reads back to what it was built from', () => {
    const route = getRoomRoute('r1', ERoomTab.Home, { messageId: 'm1', main: ERoomMain.Replies, threadRootId: 't1', attachments: ['a', 'b'], attachmentIndex: 1, tab: EHomeTab.Home });
    const q = query(route);
    const params = parseRoomRouteParams({ ...Object.fromEntries(q.entries()), attachments: q.getAll('attachments') });
    expect(params).toMatchObject({ messageId: 'm1', main: 'replies', threadRootId: 't1', attachments: ['a', 'b'], attachmentIndex: 1, tab: 'home' });
  });
});
