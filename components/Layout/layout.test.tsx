import { render, screen } from '@testing-library/react';
import React from 'react';

import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { FetchError } from '@/lib/api/errors';
import { lightTheme } from '@/lib/theme/tokens';

import { formatBadgeCount, getColorFromName, getInitials, AVATAR_COLORS } from './avatar';
import { CountBadge } from './CountBadge';
import { shouldShowQueryError } from './LoadingErrorWrapper';

const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

describe('avatars and badges', () => {
  it.each([
    [0, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [2500, '99+'],
  ])('a count of %d shows %j', (count, text) => {
    const { container } = render(wrap(<CountBadge count={count} />));
    expect(container.textContent || null).toBe(text);
  });

  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada lovelace byron', 'AL'],
    ['  cher  ', 'C'],
    ['', '?'],
    [null, '?'],
    ['émile zola', 'ÉZ'],
  ])('initials of %j are %s', (name, initials) => {
    expect(getInitials(name)).toBe(initials);
  });

  it('picks the colour pair by a wrapping 31-hash of the name', () => {
    // "a" hashes to 97 → pair 7; "Ada Lovelace" is long enough to wrap past 32 bits.
    expect(getColorFromName('a', 'light')).toBe(AVATAR_COLORS[7][0]);
    expect(getColorFromName('a', 'dark')).toBe(AVATAR_COLORS[7][1]);
    let h = 0;
    for (const c of 'Ada Lovelace') h = (Math.imul(h, 31) + c.charCodeAt(0)) | 0;
    expect(getColorFromName('Ada Lovelace')).toBe(AVATAR_COLORS[Math.abs(h) % 10][0]);
    expect(getColorFromName('', 'dark')).toBe('#2E66C1');
    expect(getColorFromName('Zoë Quinn Rutherford-Smith')).toBe(getColorFromName('Zoë Quinn Rutherford-Smith'));
  });

  it('formats "99+" above 99', () => {
    expect([99, 100].map(formatBadgeCount)).toEqual(['99', '99+']);
    render(wrap(<CountBadge count={150} compact />));
    expect(screen.getByText('99+')).toBeTruthy();
  });
});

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
