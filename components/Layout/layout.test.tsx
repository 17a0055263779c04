import { FetchError } from '@/lib/api';

import { shouldShowQueryError } from './LoadingErrorWrapper';

describe('query errors', () => {
  const gone = new FetchError('Not found', { statusCode: 404 });
  const failed = new FetchError('Server error', { statusCode: 500 });
  it.each([
    ['no error', { error: null }, false],
    ['gone data, even with old data', { error: gone, data: [1], isFetching: false }, true],
    ['a failed first load', { error: failed, data: undefined, isFetching: false }, true],
    ['a first load still retrying', { error: failed, data: undefined, isFetching: true }, false],
    ['a failed background refetch keeps the data', { error: failed, data: [1], isFetching: false }, false],
  ])('%s', (_name, query, shown) => {
    expect(shouldShowQueryError(query)).toBe(shown);
  });
});

describe('start-up storage clean-up and chunk reloads', () => {
  const { cleanRetiredStorageKeys, resetRootStartupForTests, claimChunkReload, chunkKeyOf } = jest.requireActual('./rootStartup') as typeof import('./rootStartup');
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
    resetRootStartupForTests();
  });

  it('removes retired keys from both storages once, and keeps look-alikes', () => {
    for (const key of ['abc:draftRecovery', 'retiredDraftStoragePurgedV1', 'x:draftGenerationFences', 'y:devConfigs', 'draftRecovery', 'keep']) {
      localStorage.setItem(key, '1');
      sessionStorage.setItem(key, '1');
    }
    cleanRetiredStorageKeys();
    for (const area of [localStorage, sessionStorage]) expect(Object.keys(area).sort()).toEqual(['draftRecovery', 'keep']);
    localStorage.setItem('later:draftRecovery', '1');
    cleanRetiredStorageKeys();
    expect(localStorage.getItem('later:draftRecovery')).toBe('1');
  });

  it('reloads once per chunk per session, and only for chunk errors', () => {
    expect(chunkKeyOf({ name: 'AsyncRequireError', request: '/_expo/a.js', message: 'm' })).toBe('/_expo/a.js');
    expect(chunkKeyOf({ name: 'AsyncRequireError', message: 'Loading chunk failed' })).toBe('Loading chunk failed');
    expect(chunkKeyOf({ name: 'TypeError', message: 'x' })).toBeUndefined();
    expect(claimChunkReload('/_expo/a.js')).toBe(true);
    expect(claimChunkReload('/_expo/a.js')).toBe(false);
    expect(claimChunkReload('/_expo/b.js')).toBe(true);
    expect(sessionStorage.getItem('routeChunkReloaded:/_expo/a.js')).toBe('1');
  });
});
