import 'fake-indexeddb/auto';
import React from 'react';
import { act, render, waitFor } from '@testing-library/react';
import { dehydrate, QueryClient, QueryObserver, onlineManager, useIsRestoring } from '@tanstack/react-query';
import { persistQueryClientRestore, type PersistedClient } from '@tanstack/react-query-persist-client';
import { createAsyncStoragePersister } from '@tanstack/query-async-storage-persister';
import { FetchError } from '@/lib/api';
import {
  CACHE_STORAGE_KEY,
  createIndexedDbKv,
  createQueryClient,
  IdentityQueryPersistProvider,
  invalidateHydratedQueries,
  makeBuster,
  persister,
  persistOptionsFor,
  purgeOfflineCaches,
  queryCacheStorage,
  queryClient,
  QUERY_GC_TIME_MS,
  refetchErroredQueries,
  removeOldestQueries,
  RQ_NON_PERSISTED_GC_TIME_MS,
  RQ_PERSIST_MAX_AGE_MS,
  setNonPersistedQueryData,
  type KeyValueStore,
} from './index';

jest.mock('expo-network', () => ({
  getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })),
  addNetworkStateListener: jest.fn(() => ({ remove: () => undefined })),
}));
// eslint-disable-next-line @typescript-eslint/no-require-imports
const network = require('expo-network') as { getNetworkStateAsync: jest.Mock };

// jsdom has no structuredClone; fake-indexeddb needs it to store values.
if (typeof globalThis.structuredClone !== 'function') {
  // eslint-disable-next-line @typescript-eslint/no-require-imports
  const v8 = require('v8') as typeof import('v8');
  globalThis.structuredClone = ((value: unknown) => v8.deserialize(v8.serialize(value))) as typeof structuredClone;
}

beforeEach(() => onlineManager.setOnline(true));

describe('retry rule', () => {
  afterEach(() => jest.useRealTimers());

  async function attemptsFor(error: unknown) {
    jest.useFakeTimers();
    const client = createQueryClient();
    const times: number[] = [];
    const start = Date.now();
    const promise = client
      .fetchQuery({
        queryKey: ['retry'],
        queryFn: async () => {
          times.push(Date.now() - start);
          throw error;
        },
      })
      .catch((e) => e);
    for (let i = 0; i < 10; i++) await act(async () => void (await jest.advanceTimersByTimeAsync(5000)));
    await promise;
    return times;
  }

  it('a 503 is tried four times, after 1000, 2000 and 4000 ms', async () => {
    const times = await attemptsFor(new FetchError('HTTP 503', { statusCode: 503 }));
    expect(times).toHaveLength(4);
    expect(times.slice(1).map((t, i) => t - times[i])).toEqual([1000, 2000, 4000]);
  });

  it.each([
    ['a 404', 1, new FetchError('HTTP 404', { statusCode: 404 })],
    ['a 429', 1, new FetchError('HTTP 429', { statusCode: 429 })],
    ['a plain error', 1, new Error('boom')],
    ['a network failure', 4, new FetchError('Network request failed', { isNetworkError: true })],
    ['a connectivity refusal', 4, new FetchError('offline', { isNetworkError: true, code: 'connectivity_refused' })],
  ])('%s is tried %i time(s)', async (_n, count, error) => {
    expect(await attemptsFor(error)).toHaveLength(count);
  });
});

function record(overrides: Partial<PersistedClient> = {}, queries = 1): PersistedClient {
  return {
    timestamp: Date.now(),
    buster: makeBuster(undefined),
    clientState: {
      mutations: [],
      queries: Array.from({ length: queries }, (_, i) => ({
        queryKey: ['q', i],
        queryHash: JSON.stringify(['q', i]),
        state: { data: `d${i}`, dataUpdatedAt: 1000 * (i + 1), status: 'success' },
      })) as unknown as PersistedClient['clientState']['queries'],
    },
    ...overrides,
  };
}

describe('IndexedDB key-value store', () => {
  it('reads, writes and removes text, one object store "kv"', async () => {
    const kv = createIndexedDbKv('kv-test-1');
    expect(await kv.getItem('a')).toBeNull();
    await kv.setItem('a', 'one');
    expect(await kv.getItem('a')).toBe('one');
    await kv.removeItem('a');
    expect(await kv.getItem('a')).toBeNull();
  });

  it('a stored value that is not text reads as null', async () => {
    const kv = createIndexedDbKv('kv-test-2');
    await kv.setItem('warm', 'up');
    await new Promise<void>((resolve, reject) => {
      const req = indexedDB.open('kv-test-2');
      req.onsuccess = () => {
        const tx = req.result.transaction('kv', 'readwrite');
        tx.objectStore('kv').put({ not: 'text' }, 'obj');
        tx.oncomplete = () => {
          req.result.close();
          resolve();
        };
        tx.onerror = () => reject(tx.error);
      };
    });
    expect(await kv.getItem('obj')).toBeNull();
  });

  it('opens a new connection after another page asks for a version change', async () => {
    const kv = createIndexedDbKv('kv-test-3');
    await kv.setItem('k', 'v1');
    await new Promise<void>((resolve) => {
      const req = indexedDB.open('kv-test-3', 5);
      req.onsuccess = () => {
        req.result.close();
        resolve();
      };
    });
    expect(await kv.getItem('k')).toBe('v1');
    await kv.setItem('k', 'v2');
    expect(await kv.getItem('k')).toBe('v2');
  });
});

describe('save rule on a full store', () => {
  const quota = () => Object.assign(new Error('full'), { name: 'QuotaExceededError' });

  it.each([
    [4, ['["q",1]', '["q",2]', '["q",3]']],
    [8, ['["q",2]', '["q",3]', '["q",4]', '["q",5]', '["q",6]', '["q",7]']],
    [1, []],
  ])('with %i queries the oldest quarter is dropped', (n, kept) => {
    const shuffled = record({}, n);
    shuffled.clientState.queries.reverse();
    const next = removeOldestQueries({ persistedClient: shuffled, error: quota(), errorCount: 1 });
    expect(next!.clientState.queries.map((q) => q.queryHash)).toEqual(kept);
  });

  it.each([
    ['no query left', record({}, 0), quota()],
    ['another error', record({}, 3), new Error('disk gone')],
  ])('gives up with %s', (_n, rec, error) => {
    expect(removeOldestQueries({ persistedClient: rec, error, errorCount: 1 })).toBeUndefined();
  });

  // An IndexedDB store that refuses records above a size, as a full disk would.
  function limitedStore(base: KeyValueStore, maxChars: number, log: number[]): KeyValueStore {
    return {
      ...base,
      async setItem(key, value) {
        log.push(JSON.parse(value).clientState.queries.length);
        if (value.length > maxChars) throw quota();
        await base.setItem(key, value);
      },
    };
  }

  it.each([
    ['four queries, room for three', 4, 3, [4, 3]],
    ['one query, room for none', 1, 0, [1, 0]],
    ['nothing fits at all', 2, -1, [2, 1, 0]],
  ])('%s', async (_n, queries, room, attempts) => {
    const base = createIndexedDbKv(`quota-${queries}-${room}`);
    const rec = record({}, queries);
    const emptySize = JSON.stringify(record({}, 0)).length;
    const limit = room < 0 ? emptySize - 1 : JSON.stringify({ ...rec, clientState: { ...rec.clientState, queries: rec.clientState.queries.slice(0, room) } }).length + 2;
    const log: number[] = [];
    const p = createAsyncStoragePersister({ storage: limitedStore(base, limit, log), key: CACHE_STORAGE_KEY, throttleTime: 0, retry: removeOldestQueries });
    await p.persistClient(rec);
    await waitFor(() => expect(log).toEqual(attempts));
    await waitFor(async () => {
      const saved = await base.getItem(CACHE_STORAGE_KEY);
      if (room < 0) expect(saved).toBeNull();
      else expect(JSON.parse(saved!).clientState.queries).toHaveLength(room);
    });
    expect(log).toEqual(attempts);
  });
});

describe('restore', () => {
  const restore = (client: QueryClient, subject?: string) =>
    persistQueryClientRestore({ queryClient: client, persister, maxAge: RQ_PERSIST_MAX_AGE_MS, buster: makeBuster(subject) });

  it('the buster is version, schema and subject', () => {
    expect(makeBuster('auth0|abc', '1.243.1')).toBe('1.243.1-5-auth0|abc');
    expect(makeBuster(null, '1.243.1')).toBe('1.243.1-5-anonymous');
  });

  it.each([
    ['another app version', () => record({ buster: makeBuster(undefined, '1.243.0') }), undefined],
    ['schema 4', () => record({ buster: makeBuster(undefined).replace('-5-', '-4-') }), undefined],
    ['another subject', () => record({ buster: makeBuster('someone-else') }), 'me'],
    ['seven days and 1 ms old', () => record({ timestamp: Date.now() - RQ_PERSIST_MAX_AGE_MS - 1 }), undefined],
    ['no timestamp', () => record({ timestamp: 0 }), undefined],
  ])('a saved cache with %s is deleted, not used', async (_n, make, subject) => {
    const rec = make();
    if (subject) rec.buster = makeBuster('someone-else');
    await queryCacheStorage.setItem(CACHE_STORAGE_KEY, JSON.stringify(rec));
    const client = createQueryClient();
    await restore(client, subject);
    expect(client.getQueryData(['q', 0])).toBeUndefined();
    expect(await queryCacheStorage.getItem(CACHE_STORAGE_KEY)).toBeNull();
  });

  it('a matching cache just under seven days old is used', async () => {
    await queryCacheStorage.setItem(CACHE_STORAGE_KEY, JSON.stringify(record({ timestamp: Date.now() - RQ_PERSIST_MAX_AGE_MS + 1000 })));
    const client = createQueryClient();
    await restore(client);
    expect(client.getQueryData(['q', 0])).toBe('d0');
  });

  // A record as the client has been writing it: text in "corvessa-rq-cache" of "corvessa-query-cache".
  const SAVED_RECORD =
    '{"buster":"BUSTER","timestamp":0,"clientState":{"mutations":[],"queries":[' +
    '{"dehydratedAt":1766700000000,"state":{"data":{"pages":[{"items":[{"id":"m1","text":"hello"}],"next":"c2"}],"pageParams":[null]},' +
    '"dataUpdateCount":1,"dataUpdatedAt":1766690000000,"error":null,"errorUpdateCount":0,"errorUpdatedAt":0,"fetchFailureCount":0,' +
    '"fetchFailureReason":null,"fetchMeta":null,"isInvalidated":false,"status":"success","fetchStatus":"idle"},' +
    '"queryKey":["rooms","r1","messages"],"queryHash":"[\\"rooms\\",\\"r1\\",\\"messages\\"]"},' +
    '{"dehydratedAt":1766700000000,"state":{"data":{"id":"u1","name":"Ada"},"dataUpdateCount":1,"dataUpdatedAt":1766690000000,' +
    '"error":null,"errorUpdateCount":0,"errorUpdatedAt":0,"fetchFailureCount":0,"fetchFailureReason":null,"fetchMeta":null,' +
    '"isInvalidated":false,"status":"success","fetchStatus":"idle"},"queryKey":["users","u1"],"queryHash":"[\\"users\\",\\"u1\\"]",' +
    '"meta":{"staleOnHydrate":false}}]}}';

  it('a record saved by the current version restores with the options the provider uses', async () => {
    const text = SAVED_RECORD.replace('"BUSTER"', JSON.stringify(makeBuster('me'))).replace('"timestamp":0', `"timestamp":${Date.now()}`);
    // Written where the client has always kept it, without the client's own store.
    await new Promise<void>((resolve, reject) => {
      const open = indexedDB.open('corvessa-query-cache');
      open.onerror = () => reject(open.error);
      open.onupgradeneeded = () => open.result.createObjectStore('kv');
      open.onsuccess = () => {
        const tx = open.result.transaction('kv', 'readwrite');
        tx.objectStore('kv').put(text, 'corvessa-rq-cache');
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
        tx.onerror = () => reject(tx.error);
      };
    });
    const client = createQueryClient();
    await persistQueryClientRestore({ queryClient: client, ...persistOptionsFor(client, 'me') });

    expect(client.getQueryData(['rooms', 'r1', 'messages'])).toEqual({ pages: [{ items: [{ id: 'm1', text: 'hello' }], next: 'c2' }], pageParams: [null] });
    const user = client.getQueryCache().find({ queryKey: ['users', 'u1'] })!;
    expect(user.state).toMatchObject({ data: { id: 'u1', name: 'Ada' }, dataUpdatedAt: 1766690000000, status: 'success', fetchStatus: 'idle' });
    expect(user.meta).toEqual({ staleOnHydrate: false });
    // Restored queries carry the client's defaults, as queries built any other way do.
    const built = client.getQueryCache().build(client, { queryKey: ['other'] });
    const pick = (options: object) => {
      const o = options as Record<string, unknown>;
      return ['gcTime', 'networkMode', 'retry', 'retryDelay', 'refetchOnReconnect', 'throwOnError'].map((name) => o[name]);
    };
    expect(pick(user.options)).toEqual(pick(built.options));
    expect(user.gcTime).toBe(QUERY_GC_TIME_MS);

    // And a restored query serves an observer and refetches like any other.
    const observer = new QueryObserver(client, { queryKey: ['users', 'u1'], queryFn: async () => ({ id: 'u1', name: 'Ada L.' }), staleTime: 0 });
    const unsubscribe = observer.subscribe(() => undefined);
    expect(observer.getCurrentResult().data).toEqual({ id: 'u1', name: 'Ada' });
    await waitFor(() => expect(client.getQueryData(['users', 'u1'])).toEqual({ id: 'u1', name: 'Ada L.' }));
    unsubscribe();
  });

  it('a save and restore round trip keeps every saved query and leaves persist false out', async () => {
    const source = createQueryClient();
    source.setQueryData(['a'], 1);
    source.setQueryData(['b', { page: 2 }], [1, 2]);
    setNonPersistedQueryData(source, ['secret'], 'typing');
    const options = persistOptionsFor(source, 'me');
    await queryCacheStorage.setItem(
      CACHE_STORAGE_KEY,
      JSON.stringify({ buster: options.buster, timestamp: Date.now(), clientState: dehydrate(source, options.dehydrateOptions) }),
    );
    const client = createQueryClient();
    client.setQueryData(['a'], 0, { updatedAt: 1 });
    await persistQueryClientRestore({ queryClient: client, ...persistOptionsFor(client, 'me') });
    expect(client.getQueryCache().getAll().map((q) => q.queryHash).sort()).toEqual(['["a"]', '["b",{"page":2}]']);
    // A query already in memory takes the saved data only when the saved data is newer.
    expect(client.getQueryData(['a'])).toBe(1);
    expect(client.getQueryData(['b', { page: 2 }])).toEqual([1, 2]);
  });

  it('an unreadable record is deleted', async () => {
    await queryCacheStorage.setItem(CACHE_STORAGE_KEY, '{not json');
    await expect(restore(createQueryClient())).rejects.toBeTruthy();
    expect(await queryCacheStorage.getItem(CACHE_STORAGE_KEY)).toBeNull();
  });

  it('after a restore only connected devices refetch, and staleOnHydrate false is left alone', async () => {
    const client = createQueryClient();
    client.setQueryData(['fresh'], 1);
    client.getQueryCache().build(client, { queryKey: ['kept'], meta: { staleOnHydrate: false } });
    client.setQueryData(['kept'], 2);

    network.getNetworkStateAsync.mockResolvedValueOnce({ isConnected: false });
    await invalidateHydratedQueries(client);
    expect(client.getQueryState(['fresh'])!.isInvalidated).toBe(false);

    await invalidateHydratedQueries(client);
    expect(client.getQueryState(['fresh'])!.isInvalidated).toBe(true);
    expect(client.getQueryState(['kept'])!.isInvalidated).toBe(false);
  });
});

describe('saving through the provider', () => {
  beforeEach(async () => {
    queryClient.clear();
    await queryCacheStorage.removeItem(CACHE_STORAGE_KEY);
  });

  it('writes a successful query within about a second, never one with persist false', async () => {
    localStorage.setItem(CACHE_STORAGE_KEY, 'old home');
    const Restoring = () => <>{useIsRestoring() ? 'restoring' : 'restored'}</>;
    const view = render(
      <IdentityQueryPersistProvider subject="user-1">
        <Restoring />
      </IdentityQueryPersistProvider>,
    );
    expect(localStorage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    await view.findByText('restored');
    act(() => {
      queryClient.setQueryData(['saved'], { a: 1 });
      setNonPersistedQueryData(queryClient, ['secret'], { b: 2 });
    });
    await waitFor(
      async () => {
        const saved = await queryCacheStorage.getItem(CACHE_STORAGE_KEY);
        expect(saved).not.toBeNull();
        const parsed = JSON.parse(saved!) as PersistedClient;
        expect(parsed.buster).toBe(makeBuster('user-1'));
        expect(parsed.clientState.queries.map((q) => q.queryHash)).toContain('["saved"]');
      },
      { timeout: 2500 },
    );
    const parsed = JSON.parse((await queryCacheStorage.getItem(CACHE_STORAGE_KEY))!) as PersistedClient;
    expect(parsed.clientState.queries.map((q) => q.queryHash)).not.toContain('["secret"]');
    const secret = queryClient.getQueryCache().find({ queryKey: ['secret'] })!;
    expect(secret.options.gcTime).toBe(RQ_NON_PERSISTED_GC_TIME_MS);
    expect(secret.meta).toEqual({ persist: false });
  });
});

describe('purge and recovery', () => {
  it('purgeOfflineCaches empties the saved and the in-memory cache and the old outbox entry', async () => {
    await queryCacheStorage.setItem(CACHE_STORAGE_KEY, JSON.stringify(record()));
    localStorage.setItem('corvessa-ws-outbox-u9', '[]');
    localStorage.setItem('corvessa-ws-outbox-u8', '[]');
    queryClient.setQueryData(['x'], 1);
    await purgeOfflineCaches('u9');
    expect(await queryCacheStorage.getItem(CACHE_STORAGE_KEY)).toBeNull();
    expect(localStorage.getItem('corvessa-ws-outbox-u9')).toBeNull();
    expect(localStorage.getItem('corvessa-ws-outbox-u8')).toBe('[]');
    expect(queryClient.getQueryData(['x'])).toBeUndefined();
  });

  it('recovery refetches errored watched queries that refetch on reconnect', async () => {
    const client = createQueryClient();
    const calls: Record<string, number> = { watched: 0, noReconnect: 0, healthy: 0 };
    const observe = (key: string, fail: boolean, refetchOnReconnect = true) => {
      const obs = new QueryObserver(client, {
        queryKey: [key],
        retry: false,
        refetchOnReconnect,
        queryFn: async () => {
          calls[key]++;
          if (fail) throw new Error('down');
          return key;
        },
      });
      return obs.subscribe(() => undefined);
    };
    const subs = [observe('watched', true), observe('noReconnect', true, false), observe('healthy', false)];
    await waitFor(() => expect(client.getQueryState(['watched'])!.status).toBe('error'));
    await waitFor(() => expect(client.getQueryState(['healthy'])!.status).toBe('success'));
    await refetchErroredQueries(client);
    expect(calls).toEqual({ watched: 2, noReconnect: 1, healthy: 1 });
    subs.forEach((u) => u());
  });
});
