import type { DesktopNotificationPayload } from '@/lib/desktop';
import type { StreamNotification } from '@/lib/notifications';

import { DESKTOP_NOTIFICATION_PERMISSION_ERROR } from './constants';
import { createDesktopNotifier, isDesktopWindowFocused, toDesktopNotificationPayload, type DesktopNotifierDeps } from './notifier';

const mention = { id: 'n1', type: 'MENTION', entityId: 'room-1', entityType: 'channel', workspaceId: 'w1', title: 'Ada', message: 'see the report', meta: { messageId: 'm1' } };

function harness(overrides: Partial<DesktopNotifierDeps> = {}) {
  const state = { focused: false, canNotifyNow: true as unknown, now: 1_000_000, windows: false, showAnswer: true };
  const shown: DesktopNotificationPayload[] = [];
  const settingsAsked: string[] = [];
  const deps: Partial<DesktopNotifierDeps> = {
    inShell: () => true,
    isWindowFocused: async () => state.focused,
    getSettings: jest.fn(async (accountId: string, assertContext: () => void) => {
      settingsAsked.push(accountId);
      assertContext();
      return { canNotifyNow: state.canNotifyNow };
    }),
    show: jest.fn(async (payload: DesktopNotificationPayload) => {
      shown.push(payload);
      return state.showAnswer;
    }),
    requestPermission: jest.fn(async () => true),
    playSound: jest.fn(async () => true),
    isWindows: () => state.windows,
    now: () => state.now,
    ...overrides,
  };
  const notifier = createDesktopNotifier(deps);
  const current = { accountId: 'acct-a', isCurrent: () => true };
  return { notifier, state, shown, settingsAsked, deps, current };
}

describe('showDesktopNotification', () => {
  let consoleError: jest.SpyInstance;
  beforeEach(() => {
    consoleError = jest.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => consoleError.mockRestore());

  test('two events for one notification within a minute raise one toast; a minute later it may show again', async () => {
    const { notifier, state, shown, current } = harness();
    await notifier.showDesktopNotification(mention, current);
    state.now += 59_999;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(1);
    state.now += 1;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(2);
  });

  test('a second event while the first is still being decided is dropped', async () => {
    let release!: () => void;
    const { notifier, shown, settingsAsked, current } = harness({
      getSettings: () => new Promise((resolve) => (release = () => resolve({ canNotifyNow: true }))),
    });
    const first = notifier.showDesktopNotification(mention, current);
    const second = notifier.showDesktopNotification(mention, current);
    await second;
    await new Promise((r) => setTimeout(r, 0));
    release();
    await first;
    expect(shown).toHaveLength(1);
    expect(settingsAsked).toHaveLength(0);
  });

  test('a focused window gives no toast and records nothing; after it loses the focus the same notification shows', async () => {
    const { notifier, state, shown, deps, current } = harness();
    state.focused = true;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(0);
    expect(deps.getSettings).not.toHaveBeenCalled();
    state.now += 3000;
    state.focused = false;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(1);
  });

  test('a window that gains the focus while the settings are asked for gives no toast', async () => {
    const focus = { now: false };
    const h = harness({
      isWindowFocused: async () => focus.now,
      getSettings: async () => {
        focus.now = true;
        return { canNotifyNow: true };
      },
    });
    await h.notifier.showDesktopNotification(mention, h.current);
    expect(h.shown).toHaveLength(0);
  });

  test.each([
    ['canNotifyNow false', false],
    ['canNotifyNow missing', undefined],
    ['canNotifyNow as the text "true"', 'true'],
  ])('%s gives no toast and records nothing', async (_name, answer) => {
    const { notifier, state, shown, current } = harness();
    state.canNotifyNow = answer;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(0);
    state.canNotifyNow = true;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(1);
  });

  test('the same notification id under two accounts makes two toasts', async () => {
    const { notifier, shown, settingsAsked } = harness();
    await notifier.showDesktopNotification(mention, { accountId: 'acct-a', isCurrent: () => true });
    await notifier.showDesktopNotification(mention, { accountId: 'acct-b', isCurrent: () => true });
    expect(shown).toHaveLength(2);
    expect(settingsAsked).toEqual(['acct-a', 'acct-b']);
  });

  test.each([
    ['outside the shell', { inShell: () => false }, {}],
    ['no account', {}, { accountId: undefined }],
    ['a context that is no longer current', {}, { isCurrent: () => false }],
    ['a record without id', {}, {}, { ...mention, id: undefined }],
  ] as [string, Partial<DesktopNotifierDeps>, object, StreamNotification?][])('%s: nothing is asked or shown', async (_name, deps, target, record = mention) => {
    const { notifier, shown, settingsAsked } = harness(deps);
    await notifier.showDesktopNotification(record, { accountId: 'acct-a', isCurrent: () => true, ...target });
    expect(settingsAsked).toHaveLength(0);
    expect(shown).toHaveLength(0);
  });

  test('a context that stops being current during the settings request shows nothing and logs it', async () => {
    let current = true;
    const { notifier, shown } = harness({
      getSettings: async (_account, assertContext) => {
        current = false;
        assertContext();
        return { canNotifyNow: true };
      },
    });
    await notifier.showDesktopNotification(mention, { accountId: 'acct-a', isCurrent: () => current });
    expect(shown).toHaveLength(0);
    expect(consoleError).toHaveBeenCalledWith('[showDesktopNotification]', expect.objectContaining({ message: 'Desktop notification context changed' }));
  });

  test('a failing settings request shows nothing, logs, and a later event may try again', async () => {
    const getSettings = jest.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue({ canNotifyNow: true });
    const { notifier, shown, current } = harness({ getSettings });
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(0);
    expect(consoleError).toHaveBeenCalledWith('[showDesktopNotification]', expect.any(Error));
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(1);
  });

  test('a refused toast is not recorded, so the next event tries again; the chime plays only for a shown toast', async () => {
    const { notifier, state, shown, deps, current } = harness();
    state.showAnswer = false;
    await notifier.showDesktopNotification(mention, current);
    expect(deps.playSound).not.toHaveBeenCalled();
    state.showAnswer = true;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(2);
    expect(deps.playSound).toHaveBeenCalledTimes(1);
  });

  test('on Windows the toast makes its own sound: no chime', async () => {
    const { notifier, state, shown, deps, current } = harness();
    state.windows = true;
    await notifier.showDesktopNotification(mention, current);
    expect(shown).toHaveLength(1);
    expect(deps.playSound).not.toHaveBeenCalled();
  });
});

describe('the payload', () => {
  test('title and body come from the record; the route is the activities hand-over', () => {
    const payload = toDesktopNotificationPayload(mention);
    expect(payload.title).toBe('Ada');
    expect(payload.body).toBe('see the report');
    expect(payload.href.startsWith('/n?data=')).toBe(true);
    const data = JSON.parse(decodeURIComponent(payload.href.slice('/n?data='.length)));
    expect(data).toMatchObject({ id: 'n1', entityId: 'room-1', entityType: 'channel', workspace_id: 'w1', type: 'MENTION' });
    expect(JSON.parse(data.meta)).toEqual({ messageId: 'm1' });
  });

  test('missing texts become empty strings, never "undefined"', () => {
    expect(toDesktopNotificationPayload({ id: 'n2' })).toMatchObject({ title: '', body: '' });
  });
});

describe('showDesktopTestNotification', () => {
  test.each([
    ['permission refused', { requestPermission: async () => false }],
    ['toast refused', { show: async () => false }],
  ])('%s fails with the permission message', async (_name, deps) => {
    const { notifier } = harness(deps);
    await expect(notifier.showDesktopTestNotification('hello')).rejects.toThrow(DESKTOP_NOTIFICATION_PERMISSION_ERROR);
  });

  test('granted: the test toast has the product title, the body and no route, and chimes', async () => {
    const { notifier, shown, deps } = harness();
    await notifier.showDesktopTestNotification('hello');
    expect(shown).toEqual([{ title: 'Corvessa', body: 'hello', href: '' }]);
    expect(deps.playSound).toHaveBeenCalledTimes(1);
  });

  test('outside the shell nothing is asked', async () => {
    const { notifier, deps, shown } = harness({ inShell: () => false });
    await notifier.showDesktopTestNotification('hello');
    expect(deps.requestPermission).not.toHaveBeenCalled();
    expect(shown).toHaveLength(0);
  });
});

describe('isDesktopWindowFocused', () => {
  afterEach(() => {
    delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
  });

  test.each([
    ['the shell answers true', async () => true, false, true],
    ['the shell answers false', async () => false, true, false],
    ['the shell cannot say: the document decides', async () => Promise.reject('command not found'), true, true],
  ])('%s', async (_name, answer, documentFocus, expected) => {
    const invoke = jest.fn(answer);
    (window as unknown as { __CORVESSA__: unknown }).__CORVESSA__ = { invoke };
    const hasFocus = jest.spyOn(document, 'hasFocus').mockReturnValue(documentFocus);
    await expect(isDesktopWindowFocused()).resolves.toBe(expected);
    expect(invoke).toHaveBeenCalledWith('plugin:window|is_focused', undefined);
    hasFocus.mockRestore();
  });
});
