import {
  DEFAULT_BODY,
  DEFAULT_TITLE,
  PLAY_SOUND_MESSAGE,
  answerInitMessage,
  backgroundNotification,
  notificationClickUrl,
  openNotificationClick,
  showBackgroundMessage,
  type MessageChannelLike,
  type WorkerClientLike,
  type WorkerNotificationOptions,
  type WorkerScopeLike,
} from './logic';

// A worker scope with window clients; each client answers the chime request as told.
function scope(clients: (WorkerClientLike & { answer?: unknown; fails?: boolean })[]) {
  const shown: { title: string; options: WorkerNotificationOptions }[] = [];
  const opened: string[] = [];
  const s: WorkerScopeLike = {
    clients: {
      matchAll: jest.fn(async () => clients),
      openWindow: jest.fn(async (url: string) => {
        opened.push(url);
        return { postMessage: () => undefined, focus: jest.fn(async () => ({}) as WorkerClientLike) };
      }),
    },
    registration: {
      showNotification: jest.fn(async (title: string, options: WorkerNotificationOptions) => {
        shown.push({ title, options });
      }),
    },
    createChannel: () => {
      const port1: MessageChannelLike['port1'] = { onmessage: null, close: () => undefined };
      return { port1, port2: port1 };
    },
  };
  return { scope: s, shown, opened };
}

function client(options: { focused?: boolean; answer?: unknown; fails?: boolean } = {}) {
  const received: unknown[] = [];
  const c: WorkerClientLike = {
    focused: options.focused,
    postMessage: (message, transfer) => {
      if (options.fails) throw new Error('gone');
      received.push(message);
      const port = transfer?.[0] as MessageChannelLike['port1'] | undefined;
      if (options.answer !== undefined) setTimeout(() => port?.onmessage?.({ data: options.answer }), 10);
    },
    navigate: jest.fn(async () => c),
    focus: jest.fn(async () => c),
  };
  return Object.assign(c, { received });
}

const payload = { data: { id: 'n1', title: 'Ada mentioned you', body: 'look', entity_id: 'room-1', entity_type: 'channel', type: 'MENTION' } };

describe('a background message', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());

  test('a focused tab that plays the chime gets asked, and the notification is silent', async () => {
    const background = client({ answer: { played: false } });
    const focused = client({ focused: true, answer: { played: true } });
    const { scope: s, shown } = scope([background, focused]);
    const done = showBackgroundMessage(s, payload);
    await jest.advanceTimersByTimeAsync(20);
    await done;
    expect(focused.received).toEqual([{ type: PLAY_SOUND_MESSAGE }]);
    expect(background.received).toEqual([]);
    expect(shown).toEqual([{ title: 'Ada mentioned you', options: expect.objectContaining({ body: 'look', silent: true }) }]);
  });

  test.each([
    ['no answer within 500 ms', { focused: true }, 500],
    ['the tab answers played false', { focused: true, answer: { played: false } }, 20],
    ['the post fails', { focused: true, fails: true }, 0],
  ])('%s: shown with sound', async (_name, options, wait) => {
    const { scope: s, shown } = scope([client(options)]);
    const done = showBackgroundMessage(s, payload);
    await jest.advanceTimersByTimeAsync(wait === 500 ? 499 : wait);
    if (wait === 500) {
      expect(shown).toHaveLength(0);
      await jest.advanceTimersByTimeAsync(1);
    }
    await done;
    expect(shown).toHaveLength(1);
    expect(shown[0].options.silent).toBe(false);
  });

  test('no open window: shown with sound at once', async () => {
    const { scope: s, shown } = scope([]);
    await showBackgroundMessage(s, payload);
    expect(shown[0].options.silent).toBe(false);
  });
});

describe('backgroundNotification', () => {
  test.each([
    ['the notification part first', { notification: { title: 'T', body: 'B', icon: '/i.png', badge: '/b.png' }, data: { title: 'dt', body: 'db', icon: '/d.png', tag: 'x', priority: 'normal' } },
      { title: 'T', body: 'B', icon: '/i.png', badge: '/b.png', tag: 'x', priority: 'normal' }],
    ['then the data', { data: { title: 'dt', body: 'db', icon: '/d.png' } }, { title: 'dt', body: 'db', icon: '/d.png', tag: 'default-notification', priority: 'high' }],
    ['then the defaults', {}, { title: DEFAULT_TITLE, body: DEFAULT_BODY, icon: '/icon.png', tag: 'default-notification', priority: 'high' }],
  ])('%s', (_name, message, expected) => {
    const { title, options } = backgroundNotification(message);
    const { title: expectedTitle, ...rest } = expected;
    expect(title).toBe(expectedTitle);
    expect(options).toMatchObject(rest);
  });
});

describe('a click', () => {
  test.each([
    ['ids at the top level', { id: 'n1', user_id: 'u1', workspace_id: 'w1', entity_id: 'r1', entity_type: 'channel', type: 'MENTION', message_id: 'm1', thread_root_id: 't1' }, { messageId: 'm1', threadRootId: 't1' }],
    ['ids in a meta text', { id: 'n1', entity_id: 'r1', meta: '{"message_id":"m2","threadRootId":"t2"}' }, { messageId: 'm2', threadRootId: 't2' }],
    ['a meta that is not JSON', { id: 'n1', entity_id: 'r1', meta: 'nope' }, {}],
  ])('with %s leads to the hand-over route', (_name, data, ids) => {
    const url = notificationClickUrl(data);
    expect(url.startsWith('/n?data=')).toBe(true);
    const record = JSON.parse(decodeURIComponent(url.slice('/n?data='.length)));
    expect(record).toMatchObject({ id: 'n1', entityId: 'r1' });
    expect(JSON.parse(record.meta)).toEqual(ids);
  });

  test('without data it leads to /n', () => expect(notificationClickUrl(undefined)).toBe('/n'));

  test('closes the notification and takes the first tab there; with no tab it opens one', async () => {
    const tab = client();
    const withTab = scope([tab]);
    const close = jest.fn();
    await openNotificationClick(withTab.scope, { data: { id: 'n1' }, close });
    expect(close).toHaveBeenCalled();
    expect(tab.navigate).toHaveBeenCalledWith(expect.stringMatching(/^\/n\?data=/));
    expect(tab.focus).toHaveBeenCalled();

    const none = scope([]);
    await openNotificationClick(none.scope, { data: undefined, close });
    expect(none.opened).toEqual(['/n']);
  });
});

test('INIT_FIREBASE is answered on its port, with the error when the push app could not start', () => {
  const port = { postMessage: jest.fn() };
  answerInitMessage({ data: { type: 'INIT_FIREBASE' }, ports: [port] }, undefined);
  answerInitMessage({ data: { type: 'INIT_FIREBASE' }, ports: [port] }, 'Push messaging is not configured');
  answerInitMessage({ data: { type: 'OTHER' }, ports: [port] }, undefined);
  expect(port.postMessage.mock.calls).toEqual([[{ type: 'FIREBASE_INITIALIZED' }], [{ type: 'FIREBASE_INITIALIZED', error: 'Push messaging is not configured' }]]);
});
