import { openDB, type IDBPDatabase } from 'idb';
import { QUERY_CACHE_STORE_NAME } from './constants';

export interface KeyValueStore {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

function hasIndexedDb(): boolean {
  return typeof indexedDB !== 'undefined' && indexedDB !== null;
}

/**
 * A string key-value store in one IndexedDB object store. The connection is opened lazily and
 * shared; when the browser or a version change closes it, the next operation opens a new one.
 */
export function createIndexedDbKv(dbName: string, storeName: string = QUERY_CACHE_STORE_NAME): KeyValueStore {
  let dbPromise: Promise<IDBPDatabase> | null = null;

  function drop(db?: IDBPDatabase) {
    dbPromise = null;
    try {
      db?.close();
    } catch {
      // already closed
    }
  }

  function open(): Promise<IDBPDatabase> {
    if (!dbPromise) {
      const p: Promise<IDBPDatabase> = openDB(dbName, undefined, {
        upgrade(db) {
          if (!db.objectStoreNames.contains(storeName)) db.createObjectStore(storeName);
        },
        blocking() {
          // Another page wants a version change: step aside.
          p.then((db) => {
            if (dbPromise === p) drop(db);
            else db.close();
          });
        },
        terminated() {
          if (dbPromise === p) dbPromise = null;
        },
      }).then((db) => {
        db.addEventListener('close', () => {
          if (dbPromise === p) dbPromise = null;
        });
        return db;
      });
      p.catch(() => {
        if (dbPromise === p) dbPromise = null;
      });
      dbPromise = p;
    }
    return dbPromise;
  }

  async function run<T>(mode: IDBTransactionMode, op: (store: any) => Promise<T> | T): Promise<T> {
    const db = await open();
    try {
      const tx = db.transaction(storeName, mode);
      const result = op(tx.store);
      // Surface the request's own error when there is one; completion is the transaction's.
      const [value] = await Promise.all([result, tx.done]);
      return value;
    } catch (err) {
      drop(db);
      throw err;
    }
  }

  return {
    async getItem(key) {
      if (!hasIndexedDb()) return null;
      const value = await run('readonly', (store) => store.get(key));
      return typeof value === 'string' ? value : null;
    },
    async setItem(key, value) {
      if (!hasIndexedDb()) return;
      await run('readwrite', (store) => store.put(value, key));
    },
    async removeItem(key) {
      if (!hasIndexedDb()) return;
      await run('readwrite', (store) => store.delete(key));
    },
  };
}
