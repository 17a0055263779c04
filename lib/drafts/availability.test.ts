import { MAX_PARALLEL_FOLDER_LISTINGS, checkDraftAttachments, type RoomFilesPort } from './availability';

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
