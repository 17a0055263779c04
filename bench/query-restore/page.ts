// Runs inside the page: saves a realistic cache, then times the client's restore against the floor
// of any restore: reading the same record from IndexedDB and parsing it.
import { dehydrate } from '@tanstack/react-query';
import { persistQueryClientRestore } from '@tanstack/react-query-persist-client';
import {
  CACHE_STORAGE_KEY,
  createQueryClient,
  persistOptionsFor,
  persistShouldDehydrateQuery,
  queryCacheStorage,
  QUERY_CACHE_DB_NAME,
  QUERY_CACHE_STORE_NAME,
  setNonPersistedQueryData,
} from '@/lib/query';

const SUBJECT = 'bench-subject';

function openDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(QUERY_CACHE_DB_NAME);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => resolve(open.result);
  });
}

// The floor: one read of the record over an open connection, as the client's store keeps one, then the parse.
function readAndParse(db: IDBDatabase): Promise<{ readMs: number; totalMs: number }> {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const tx = db.transaction(QUERY_CACHE_STORE_NAME, 'readonly');
    const req = tx.objectStore(QUERY_CACHE_STORE_NAME).get(CACHE_STORAGE_KEY);
    tx.oncomplete = () => {
      const read = performance.now();
      if (typeof req.result !== 'string') return reject(new Error('nothing stored'));
      const parsed = JSON.parse(req.result) as { clientState?: { queries?: unknown[] } };
      const end = performance.now();
      if (!parsed.clientState?.queries?.length) return reject(new Error('empty record'));
      resolve({ readMs: read - start, totalMs: end - start });
    };
    tx.onerror = () => reject(tx.error);
  });
}

async function restoreOnce(expected: number): Promise<number> {
  const client = createQueryClient();
  const start = performance.now();
  await persistQueryClientRestore({ queryClient: client, ...persistOptionsFor(client, SUBJECT) });
  const elapsed = performance.now() - start;
  const queries = client.getQueryCache().getAll();
  client.clear();
  if (queries.length !== expected) throw new Error(`restored ${queries.length} queries, saved ${expected}`);
  if (queries.some((q) => q.queryKey[0] === 'typing')) throw new Error('a query kept out of the cache was restored');
  return elapsed;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function message(room: number, n: number) {
  return {
    id: `0190b7e2-${String(room).padStart(4, '0')}-7${String(n).padStart(3, '0')}-8000-000000000000`,
    roomId: `room-${room}`,
    senderId: `user-${(room * 7 + n) % 400}`,
    text: `Message ${n} in room ${room}: a few words of an ordinary conversation, now and then a longer one.`,
    createdAt: new Date(1750000000000 + room * 60000 + n * 1000).toISOString(),
    reactions: n % 4 === 0 ? [{ emoji: 'thumbs-up', count: n % 5, mine: false }] : [],
    edited: n % 9 === 0,
  };
}

// A signed-in cache: room lists, a page of messages per room, people, and small per-room queries.
function fillCache(queries: number) {
  const client = createQueryClient();
  const rooms = Math.floor(queries / 3);
  for (let w = 0; w < 10; w++) {
    client.setQueryData(['workspaces', `ws-${w}`, 'rooms'], Array.from({ length: 40 }, (_, i) => ({
      id: `room-${w * 40 + i}`,
      name: `Room ${w * 40 + i}`,
      lastMessage: message(w * 40 + i, 0),
      unread: i % 7,
      muted: i % 11 === 0,
    })));
  }
  for (let r = 0; r < rooms; r++) {
    client.setQueryData(['rooms', `room-${r}`, 'messages'], {
      pages: [{ items: Array.from({ length: 6 }, (_, n) => message(r, n)), next: `cursor-${r}` }],
      pageParams: [null],
    });
    client.setQueryData(['rooms', `room-${r}`, 'members'], { count: 3 + (r % 20), ids: [`user-${r % 400}`, `user-${(r + 1) % 400}`] });
    setNonPersistedQueryData(client, ['typing', `room-${r}`], { users: [] });
  }
  for (let u = 0; client.getQueryCache().getAll().length - rooms < queries; u++) {
    client.setQueryData(['users', `user-${u}`], { id: `user-${u}`, name: `Person ${u}`, avatarUrl: `https://example.invalid/a/${u}.png`, status: u % 3 ? 'online' : 'away' });
  }
  return client;
}

async function run(queries: number, rounds: number) {
  const source = fillCache(queries);
  const options = persistOptionsFor(source, SUBJECT);
  const clientState = dehydrate(source, options.dehydrateOptions ?? { shouldDehydrateQuery: persistShouldDehydrateQuery });
  const blob = JSON.stringify({ buster: options.buster, timestamp: Date.now(), clientState });
  source.clear();
  await queryCacheStorage.setItem(CACHE_STORAGE_KEY, blob);
  const saved = clientState.queries.length;

  const db = await openDb();
  const restore: number[] = [];
  const floor: number[] = [];
  const read: number[] = [];
  // Warm both paths once, then alternate so neither gets a systematically warmer cache.
  await readAndParse(db);
  await restoreOnce(saved);
  for (let r = 0; r < rounds; r++) {
    const f = await readAndParse(db);
    floor.push(f.totalMs);
    read.push(f.readMs);
    restore.push(await restoreOnce(saved));
  }
  db.close();
  return { queries: saved, bytes: blob.length, restoreMs: median(restore), floorMs: median(floor), readMs: median(read) };
}

(window as unknown as { runBench: typeof run }).runBench = run;
