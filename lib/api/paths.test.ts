import { ENV } from '@/lib/config';

import { keysToCamelCase, keysToSnakeCase } from './keys';
import { isAppApiUrl, resolveApiUrl, versionedPath, versionedWsPath } from './paths';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test/', apiVersion: 'v1' } }));

const env = ENV as { apiUrl: string; apiVersion: string };

afterEach(() => {
  env.apiUrl = 'http://api.test/';
  env.apiVersion = 'v1';
});

test.each([
  ['/api/notifications', '/api/v1/notifications'],
  ['/api/api/x', '/api/v1/api/x'],
  ['/health', '/health'],
  ['api/x', 'api/x'],
])('versionedPath(%s) is %s', (path, expected) => {
  expect(versionedPath(path)).toBe(expected);
});

test('versionedWsPath works on paths and URLs; an empty version changes nothing', () => {
  expect(versionedWsPath('/ws/gateway/')).toBe('/ws/v1/gateway/');
  expect(versionedWsPath('ws://h.test/ws/live/r1?x=1')).toBe('ws://h.test/ws/v1/live/r1?x=1');
  env.apiVersion = '';
  expect(versionedPath('/api/x')).toBe('/api/x');
  expect(versionedWsPath('/ws/x')).toBe('/ws/x');
});

test.each([
  ['/api/v1/x', 'http://api.test/api/v1/x'],
  ['  /api/v1/x  ', 'http://api.test/api/v1/x'],
  ['http://localhost:8081/api/v1/x?q=1#f', 'http://api.test/api/v1/x?q=1#f'],
  ['http://localhost:8081/other', 'http://localhost:8081/other'],
  ['https://elsewhere.test/api/v1/x', 'https://elsewhere.test/api/v1/x'],
  ['', undefined],
  ['   ', undefined],
])('resolveApiUrl(%j) is %j', (input, expected) => {
  expect(resolveApiUrl(input)).toBe(expected);
});

test('an empty apiUrl resolves against the page origin', () => {
  env.apiUrl = '';
  expect(resolveApiUrl('/api/x')).toBe(`${window.location.protocol}//${window.location.host}/api/x`);
});

test.each([
  ['http://api.test/api/v1/x', true],
  ['http://api.test/apix', false],
  ['http://api.test/static/a.js', false],
  ['https://api.test/api/v1/x', false],
  ['http://api.test.evil.test/api/v1/x', false],
  ['not a url', false],
])('isAppApiUrl(%s) is %s', (url, expected) => {
  expect(isAppApiUrl(url)).toBe(expected);
});

describe('key conversion', () => {
  const uuid = '0B2F3C4D-1111-4A2B-8C3D-123456789ABC';
  test.each([
    [{ scheduled_tasks_v2: 1 }, { scheduledTasksV2: 1 }],
    [{ [uuid]: { last_seen: 1 } }, { [uuid]: { lastSeen: 1 } }],
    [{ reactions: { thumbs_up: { user_ids: [1] } } }, { reactions: { thumbs_up: { user_ids: [1] } } }],
    [[{ a_b: null }, 'x_y', 3], [{ aB: null }, 'x_y', 3]],
    [{ plain: { nested_key: true } }, { plain: { nestedKey: true } }],
    [null, null],
  ])('to camelCase: %j', (input, expected) => {
    expect(keysToCamelCase(input)).toEqual(expected);
  });

  test.each([
    [{ fileV2: 1 }, { file_v_2: 1 }],
    [{ roomId: 1, already_snake: 2, URL: 3, word: 4 }, { room_id: 1, already_snake: 2, URL: 3, word: 4 }],
    [{ [uuid]: { isOpen: true } }, { [uuid]: { is_open: true } }],
    [{ reactions: { userIds: [1] } }, { reactions: { user_ids: [1] } }],
  ])('to snake_case: %j', (input, expected) => {
    expect(keysToSnakeCase(input)).toEqual(expected);
  });
});
