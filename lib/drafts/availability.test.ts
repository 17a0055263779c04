import { act, renderHook, waitFor } from '@testing-library/react';

import { MAX_PARALLEL_FOLDER_LISTINGS, checkDraftAttachments, useDraftAttachmentAvailability, type RoomFilesPort } from './availability';

const file = (path: string) => ({ filename: path.split('/').pop()!, path, type: 'file' });
const folder = (path: string) => ({ filename: path.split('/').pop()!, path, type: 'folder' });

test('files in one existence call, folders by listing each parent once', async () => {
  const calls: string[] = [];
  const port: RoomFilesPort = {
    checkFilesExist: async (_room, paths) => {
      calls.push(`check ${paths.join(',')}`);
      return { 'a/one.txt': true, 'a/two.txt': false };
    },
    listFolder: async (_room, parent) => {
      calls.push(`list ${parent}`);
      return parent === 'a' ? ['kept'] : [];
    },
  };
  const result = await checkDraftAttachments('r', [file('/a/one.txt'), file('/a/two.txt'), folder('/a/kept'), folder('/a/gone'), folder('/top')], port);
  expect(Object.fromEntries(result)).toEqual({
    '/a/one.txt': 'available',
    '/a/two.txt': 'unavailable',
    '/a/kept': 'available',
    '/a/gone': 'unavailable',
    '/top': 'unavailable',
  });
  expect(calls.sort()).toEqual(['check a/one.txt,a/two.txt', 'list ', 'list a']);
});

test('a failed check marks its attachments "error"; folder listings run at most 4 at a time', async () => {
  let running = 0;
  let most = 0;
  const port: RoomFilesPort = {
    checkFilesExist: async () => Promise.reject(new Error('500')),
    listFolder: async () => {
      running += 1;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, 5));
      running -= 1;
      return ['x'];
    },
  };
  const folders = Array.from({ length: 9 }, (_, i) => folder(`/p${i}/x`));
  const result = await checkDraftAttachments('r', [file('/f'), ...folders], port);
  expect(result.get('/f')).toBe('error');
  expect(folders.every((f) => result.get(f.path) === 'available')).toBe(true);
  expect(most).toBe(MAX_PARALLEL_FOLDER_LISTINGS);
});

describe('useDraftAttachmentAvailability', () => {
  // A port that answers from a set of existing paths and counts what it was asked.
  const fakePort = (existing: Set<string>) => {
    const asked: string[][] = [];
    const port: RoomFilesPort = {
      checkFilesExist: async (_room, paths) => {
        asked.push(paths);
        return Object.fromEntries(paths.map((p) => [p, existing.has(p)]));
      },
      listFolder: async () => [],
    };
    return { port, asked };
  };

  test('blocks until every restored file is found; one check per attachment, a retry asks again only for those missing', async () => {
    const existing = new Set(['a.txt']);
    const { port, asked } = fakePort(existing);
    const both = [file('/a.txt'), file('/b.txt')];
    const { result, rerender } = renderHook(({ restored }) => useDraftAttachmentAvailability('r', restored, port), { initialProps: { restored: both } });
    expect(result.current.blocked).toBe(true);
    await waitFor(() => expect(result.current.failed).toBe(true));
    expect(Object.fromEntries(result.current.statuses)).toEqual({ '/a.txt': 'available', '/b.txt': 'unavailable' });
    expect(result.current.blocked).toBe(true);

    existing.add('b.txt');
    act(() => result.current.retry());
    await waitFor(() => expect(result.current.blocked).toBe(false));
    expect(asked).toEqual([['a.txt', 'b.txt'], ['b.txt']]);

    // Removing one leaves the other's answer as it was.
    rerender({ restored: [file('/a.txt')] });
    expect(result.current.blocked).toBe(false);
    expect(asked).toHaveLength(2);
  });

  test.each([
    // The check had started: its late "missing" answer does not override the upload.
    ['a file uploaded in this session', 'r', true, false, 1],
    ['no room', null, false, false, 0],
  ] as const)('%s does not block', async (_, room, uploadedHere, blocked, checks) => {
    const { port, asked } = fakePort(new Set());
    const { result } = renderHook(() => useDraftAttachmentAvailability(room, [file('/new.txt')], port));
    if (uploadedHere) act(() => result.current.markAvailable(['/new.txt']));
    await act(async () => undefined);
    expect(result.current.blocked).toBe(blocked);
    expect(asked).toHaveLength(checks);
  });

  test('a failed check shows "error" and blocks', async () => {
    const port: RoomFilesPort = { checkFilesExist: async () => Promise.reject(new Error('offline')), listFolder: async () => [] };
    const { result } = renderHook(() => useDraftAttachmentAvailability('r', [file('/x')], port));
    await waitFor(() => expect(result.current.statuses.get('/x')).toBe('error'));
    expect(result.current).toMatchObject({ blocked: true, failed: true, checking: false });
  });
});
