import { clearUserStoresOnLogout, setUserItem, UserStore } from '@/lib/storage';

import { onDraftCleared, readDraft, resetDraftWatch, writeDraft } from './localDrafts';
import { normalizeDraftRecord } from './records';

// The drafts map in local storage and the clear that another tab makes.

const KEY = 'u1:drafts';

beforeEach(() => {
  localStorage.clear();
  resetDraftWatch();
  UserStore.setItem({ id: 'u1' });
});

function anotherTabWrites(value: unknown) {
  const oldValue = localStorage.getItem(KEY);
  const newValue = JSON.stringify(value);
  localStorage.setItem(KEY, newValue);
  window.dispatchEvent(new StorageEvent('storage', { key: KEY, oldValue, newValue }));
}

test('another tab emptying a draft empties this composer; its own clear and other scopes do not', () => {
  writeDraft('r:root', normalizeDraftRecord({ message: 'typed' }));
  writeDraft('r:t1', normalizeDraftRecord({ message: 'thread' }));
  const heard: string[] = [];
  onDraftCleared('r:root', (record) => heard.push(`root:${record.message}`));
  onDraftCleared('r:t1', (record) => heard.push(`thread:${record.message}`));
  writeDraft('r:t1', normalizeDraftRecord({ message: '' }));
  expect(heard).toEqual([]);
  anotherTabWrites({ 'r:root': { message: '', attachments: {} } });
  expect(heard).toEqual(['root:']);
  expect(readDraft('r:root')?.message).toBe('');
  // A change that keeps content is not a clear.
  anotherTabWrites({ 'r:root': { message: 'again', attachments: {} } });
  anotherTabWrites({ 'r:root': { message: 'again and more', attachments: {} } });
  expect(heard).toEqual(['root:']);
});

test('drafts are the signed-in user\'s and go at logout', () => {
  writeDraft('r:root', normalizeDraftRecord({ message: 'mine' }));
  expect(JSON.parse(localStorage.getItem(KEY)!)['r:root'].message).toBe('mine');
  setUserItem('unrelated', 1);
  clearUserStoresOnLogout('u1');
  expect(readDraft('r:root')).toBeNull();
});
