// Runs inside the page: saves a cache of N queries, then times the client's restore against a raw
// IndexedDB read of the same record.
import { dehydrate } from '@tanstack/react-query';
import { persistQueryClientRestore } from '@tanstack/react-query-persist-client';
import {
  CACHE_STORAGE_KEY,
  createQueryClient,
  makeBuster,
  persister,
  persistShouldDehydrateQuery,
  queryCacheStorage,
  QUERY_CACHE_DB_NAME,
  QUERY_CACHE_STORE_NAME,
  RQ_PERSIST_MAX_AGE_MS,
} from '@/lib/query';

function rawRead(): Promise<number> {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const open = indexedDB.open(QUERY_CACHE_DB_NAME);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(QUERY_CACHE_STORE_NAME, 'readonly');
      const req = tx.objectStore(QUERY_CACHE_STORE_NAME).get(CACHE_STORAGE_KEY);
      tx.oncomplete = () => {
        const length = typeof req.result === 'string' ? req.result.length : 0;
        db.close();
        if (!length) reject(new Error('nothing stored'));
        else resolve(performance.now() - start);
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

async function restoreOnce(): Promise<number> {
  const client = createQueryClient();
  const start = performance.now();
  await persistQueryClientRestore({ queryClient: client, persister, maxAge: RQ_PERSIST_MAX_AGE_MS, buster: makeBuster('bench') });
  const elapsed = performance.now() - start;
  const count = client.getQueryCache().getAll().length;
  client.clear();
  if (count === 0) throw new Error('restore found nothing');
  return elapsed;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function run(queries: number, rounds: number) {
  const source = createQueryClient();
  for (let i = 0; i < queries; i++) {
    source.setQueryData(['rooms', `room-${i}`, 'messages'], {
      id: `0190b7e2-${String(i).padStart(4, '0')}-7000-8000-000000000000`,
      name: `Room ${i}`,
      lastMessage: { text: `Message number ${i} in this room, with some words in it.`, createdAt: new Date(1750000000000 + i * 1000).toISOString() },
      unread: i % 7,
    });
  }
  const record = {
    buster: makeBuster('bench'),
    timestamp: Date.now(),
    clientState: dehydrate(source, { shouldDehydrateQuery: persistShouldDehydrateQuery }),
  };
  const blob = JSON.stringify(record);
  await queryCacheStorage.setItem(CACHE_STORAGE_KEY, blob);

  const restore: number[] = [];
  const raw: number[] = [];
  // Warm both paths once, then alternate so neither gets a systematically warmer cache.
  await rawRead();
  await restoreOnce();
  for (let r = 0; r < rounds; r++) {
    raw.push(await rawRead());
    restore.push(await restoreOnce());
  }
  return { queries, bytes: blob.length, restoreMs: median(restore), rawMs: median(raw) };
}

(window as unknown as { runBench: typeof run }).runBench = run;
