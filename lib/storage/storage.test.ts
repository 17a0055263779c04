import { resetBackendForTests } from './backend';
import { clearParsedCachesForTests } from './items';
import {
  clearSharedStoresOnLogout,
  clearUserStoresOnLogout,
  createCheckedUserStore,
  createSessionStore,
  createStore,
  createUserStore,
  getSessionItem,
  getSharedItem,
  getUserItem,
  getUserKey,
  localText,
  RICH_TEXT_POC_DRAFTS,
  sessionText,
  setSessionStorageForTests,
  setSharedItem,
  setUserItem,
  updateSharedItem,
} from './index';

function signIn(id: string) {
  localStorage.setItem('currentUser', JSON.stringify({ id }));
}

// What another tab does: it writes local storage, and this tab hears a "storage" event.
function otherTabWrites(key: string, value: unknown) {
  const text = JSON.stringify(value);
  localStorage.setItem(key, text);
  window.dispatchEvent(new StorageEvent('storage', { key, newValue: text }));
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetBackendForTests();
  clearParsedCachesForTests();
});

afterEach(() => jest.restoreAllMocks());

describe('user items', () => {
  test('no signed-in user: reads give nothing, writes are dropped, the key cannot be formed', () => {
    setUserItem('drafts', { a: 1 });
    expect(getUserItem('drafts')).toBeUndefined();
    expect(localStorage.length).toBe(0);
    expect(() => getUserKey('drafts')).toThrow('User not found');
    localStorage.setItem('currentUser', JSON.stringify({ name: 'no id' }));
    expect(() => getUserKey('drafts')).toThrow('User not found');
  });

  test('after sign-in the same name reads the new user’s own value', () => {
    signIn('u1');
    setUserItem('drafts', { text: 'mine' });
    signIn('u2');
    expect(getUserItem('drafts')).toBeUndefined();
    setUserItem('drafts', { text: 'theirs' });
    expect(localStorage.getItem('u2:drafts')).toBe('{"text":"theirs"}');
    signIn('u1');
    expect(getUserItem('drafts')).toEqual({ text: 'mine' });
  });

  test('the tab’s session user wins over the shared current user', () => {
    signIn('shared');
    sessionStorage.setItem('session_currentUser', JSON.stringify({ id: 'tab' }));
    expect(getUserKey('drafts')).toBe('tab:drafts');
  });

  test('invalid JSON reads as nothing for user items but reaches the caller for shared items', () => {
    signIn('u1');
    localStorage.setItem('u1:drafts', '{oops');
    localStorage.setItem('shared', '{oops');
    expect(getUserItem('drafts')).toBeUndefined();
    expect(() => getSharedItem('shared')).toThrow(SyntaxError);
    sessionStorage.setItem('s', '{oops');
    expect(getSessionItem('s')).toBeUndefined();
  });
});

describe('reads, writes and merges', () => {
  test('an unchanged raw text returns the cached parsed value; a write caches plain JSON data', () => {
    localStorage.setItem('k', '{"a":1}');
    const first = getSharedItem('k');
    expect(getSharedItem('k')).toBe(first);
    localStorage.setItem('k', '{"a":2}');
    expect(getSharedItem('k')).toEqual({ a: 2 });
    setSharedItem('d', { when: new Date(0), skip: undefined });
    expect(getSharedItem('d')).toEqual({ when: '1970-01-01T00:00:00.000Z' });
    localStorage.setItem('k', '');
    expect(getSharedItem('k')).toBeUndefined();
  });

  test('an update deep-merges objects and replaces arrays whole', () => {
    setSharedItem('prefs', { list: [1, 2, 3], nested: { a: 1, b: 2 } });
    updateSharedItem('prefs', { list: [9], nested: { b: 3 } });
    expect(getSharedItem('prefs')).toEqual({ list: [9], nested: { a: 1, b: 3 } });
    updateSharedItem('fresh', { x: [1] });
    expect(getSharedItem('fresh')).toEqual({ x: [1] });
  });

  test('storage that throws never breaks a caller', () => {
    jest.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    jest.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('disabled');
    });
    expect(() => setSharedItem('k', 1)).not.toThrow();
    expect(getSharedItem('k')).toBeUndefined();
    expect(getUserItem('drafts')).toBeUndefined();
  });

  test('a checked user store passes storage and JSON errors to the caller and parses an empty text', () => {
    signIn('u1');
    const store = createCheckedUserStore<{ n: number }>('checked');
    expect(store.getKey()).toBe('u1:checked');
    localStorage.setItem('u1:checked', '');
    expect(() => store.getItem()).toThrow(SyntaxError);
    jest.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => store.setItem({ n: 1 })).toThrow('quota');
  });
});

describe('memory-placed items', () => {
  test('richTextPocDrafts lives in memory and an old local copy is removed on first touch', () => {
    signIn('u1');
    localStorage.setItem(`u1:${RICH_TEXT_POC_DRAFTS}`, '{"old":true}');
    expect(getUserItem(RICH_TEXT_POC_DRAFTS)).toBeUndefined();
    expect(localStorage.getItem(`u1:${RICH_TEXT_POC_DRAFTS}`)).toBeNull();
    setUserItem(RICH_TEXT_POC_DRAFTS, { draft: 'x' });
    expect(getUserItem(RICH_TEXT_POC_DRAFTS)).toEqual({ draft: 'x' });
    expect(localStorage.getItem(`u1:${RICH_TEXT_POC_DRAFTS}`)).toBeNull();
    // a reload is a fresh page
    resetBackendForTests();
    clearParsedCachesForTests();
    expect(getUserItem(RICH_TEXT_POC_DRAFTS)).toBeUndefined();
  });

  test('with retained user scope, an unreadable session storage still scopes by the last session user', () => {
    sessionStorage.setItem('session_currentUser', JSON.stringify({ id: 'tab' }));
    const store = createUserStore<string>('retained', { retainUserScopeInMemory: true });
    store.setItem('v');
    expect(localStorage.getItem('tab:retained')).toBe('"v"');
    const real = Storage.prototype.getItem;
    jest.spyOn(Storage.prototype, 'getItem').mockImplementation(function (this: Storage, key: string) {
      if (this === sessionStorage) throw new Error('blocked');
      return real.call(this, key);
    });
    expect(store.getItem()).toBe('v');
  });
});

describe('stores and change notification', () => {
  test('a value written in another tab reaches a shared store’s subscribers', () => {
    const store = createStore<number>('sharedCounter');
    const seen: (number | undefined)[] = [];
    const unsubscribe = store.subscribe((v) => seen.push(v));
    store.setItem(1);
    otherTabWrites('sharedCounter', 2);
    otherTabWrites('unrelated', 3);
    unsubscribe();
    store.setItem(4);
    expect(seen).toEqual([1, 2]);
  });

  test('a user store in another tab sees the change only on its next read; linked objects hear local writes', () => {
    signIn('u1');
    const a = createUserStore<string>('homeFiltersTest');
    const b = createUserStore<string>('homeFiltersTest');
    const heardA = jest.fn();
    const heardB = jest.fn();
    a.subscribe(heardA);
    b.subscribe(heardB);
    otherTabWrites('u1:homeFiltersTest', 'from other tab');
    expect(heardA).not.toHaveBeenCalled();
    expect(a.getItem()).toBe('from other tab');
    a.setItem('here');
    expect(heardA).toHaveBeenCalledWith('here');
    expect(heardB).toHaveBeenCalledWith('here');
  });

  test('a session store copies the shared value into the tab, and prefers the tab copy afterwards', () => {
    const store = createSessionStore<{ id: string }>('currentUserTest', 'session_currentUserTest');
    setSharedItem('currentUserTest', { id: 'a' });
    expect(store.getItem()).toEqual({ id: 'a' });
    expect(sessionStorage.getItem('session_currentUserTest')).toBe('{"id":"a"}');
    otherTabWrites('currentUserTest', { id: 'b' });
    expect(store.getItem()).toEqual({ id: 'a' });
    store.updateItem({ id: 'c' });
    expect([getSharedItem('currentUserTest'), getSessionItem('session_currentUserTest')]).toEqual([{ id: 'c' }, { id: 'c' }]);
  });

  test('logout clears only the stores marked for it, and notifies linked user stores', () => {
    signIn('u1');
    const shared = createStore<string>('sharedCleared', { clearOnLogout: true });
    const kept = createStore<string>('sharedKept');
    const session = createSessionStore<string>('sessCleared', 'session_sessCleared', { clearOnLogout: true });
    const userCleared = createUserStore<string>('userCleared', { clearOnLogout: true });
    const userKept = createUserStore<string>('userKept');
    shared.setItem('x');
    kept.setItem('y');
    session.setItem('z');
    userCleared.setItem('u');
    userKept.setItem('v');
    const heard = jest.fn();
    userCleared.subscribe(heard);

    clearSharedStoresOnLogout();
    clearUserStoresOnLogout('u1');

    expect([shared.getItem(), kept.getItem(), session.getItem()]).toEqual([undefined, 'y', undefined]);
    expect(sessionStorage.getItem('session_sessCleared')).toBeNull();
    expect([localStorage.getItem('u1:userCleared'), localStorage.getItem('u1:userKept')]).toEqual([null, '"v"']);
    expect(heard).toHaveBeenCalledWith(undefined);
  });
});

describe('text areas', () => {
  test.each([
    ['local', () => localText, () => localStorage],
    ['session', () => sessionText, () => sessionStorage],
  ])('%s: text is kept as written, and removeWhere takes every matching key, adjacent ones included', (_name, area, storage) => {
    for (const key of ['p:1', 'p:2', 'keep', 'p:3']) area().set(key, `v-${key}`);
    expect(storage().getItem('p:2')).toBe('v-p:2');
    expect(area().keys().sort()).toEqual(['keep', 'p:1', 'p:2', 'p:3']);
    area().removeWhere((key) => key.startsWith('p:'));
    expect(Object.keys(storage())).toEqual(['keep']);
    expect(area().get('keep')).toBe('v-keep');
  });

  test('storage errors reach the caller; a tab of a test may have its own session storage', () => {
    jest.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(() => localText.get('x')).toThrow('denied');
    jest.restoreAllMocks();
    const own = new Map<string, string>();
    const tab = {
      getItem: (k: string) => own.get(k) ?? null,
      setItem: (k: string, v: string) => void own.set(k, v),
      removeItem: (k: string) => void own.delete(k),
      key: (i: number) => [...own.keys()][i] ?? null,
      get length() {
        return own.size;
      },
    } as unknown as Storage;
    setSessionStorageForTests(tab);
    try {
      sessionText.set('owner', 'tab-1');
      expect(sessionStorage.getItem('owner')).toBeNull();
      expect(sessionText.get('owner')).toBe('tab-1');
    } finally {
      setSessionStorageForTests(undefined);
    }
  });

  test('a text write in this tab reaches the subscribers of its key', () => {
    const store = createStore<string>('shared');
    const heard = jest.fn();
    store.subscribe(heard);
    localText.set('shared', '"x"');
    expect(heard).toHaveBeenCalledWith('x');
  });
});
