import { setComposerNotifier, type ComposerToast } from '../notify';

import {
  addUploadingFiles,
  applyUploadResult,
  attachmentPathKey,
  checkUploadBatch,
  createAttachmentUploadPath,
  createUploadProgressStore,
  isAttachmentUploadPath,
  normalizeUploadPath,
  percentDecodeUploadPath,
  uploadComposerFiles,
  type UploadAsset,
  type UploadFilesResult,
} from '.';

const GIB = 1073741824;
const asset = (name: string): UploadAsset => ({ name, file: new Blob(['x'], { type: 'text/plain' }) });
// Gigabyte files stand in as objects with the two fields the checks read.
const sized = (name: string, size: number, type = 'application/pdf'): UploadAsset => ({ name, file: { size, type } as Blob });

let toasts: ComposerToast[];
beforeEach(() => {
  toasts = [];
  setComposerNotifier({ toast: (toast) => toasts.push(toast), alert: () => {} });
});
afterAll(() => setComposerNotifier(null));

describe('upload paths', () => {
  test.each([
    ['%2Fdocs/../notes', 'docs/notes'],
    ['a/./b', 'a/b'],
    ['a\\b', 'a/b'],
    ['..\\..\\x', 'x'],
    ['a\u0000b/c', 'ab/c'],
    ['\u3000/x//y/\u00a0', 'x/y'],
    ['%E2%82%AC', '€'],
    ['100%', '100%'],
  ])('normalizeUploadPath(%j) = %j', (input, expected) => {
    expect(normalizeUploadPath(input)).toBe(expected);
  });

  test('percent-encoding of bytes that are not UTF-8 is an error; a byte-order mark is kept', () => {
    expect(() => percentDecodeUploadPath('%C3%28')).toThrow('upload path contains invalid UTF-8 percent encoding');
    expect(() => percentDecodeUploadPath('%ED%A0%80')).toThrow('upload path contains invalid UTF-8 percent encoding');
    expect(percentDecodeUploadPath('%EF%BB%BFa')).toBe('\uFEFFa');
  });

  test.each([
    ['Uploads/.attachments/f', 'a.txt', '/Uploads/.attachments/f/a.txt'],
    ['%2Fdocs/../notes', 'x.md', '/docs/notes/x.md'],
    ['f', '/sub/./b.txt', '/f/sub/b.txt'],
    ['f', 'bad%zz.txt', '/f/bad%zz.txt'],
    ['f', '..\\..\\evil.txt', '/f/evil.txt'],
  ])('the key of %j + %j is %j', (folder, name, key) => {
    expect(attachmentPathKey(folder, name)).toBe(key);
  });

  test('each batch gets a fresh attachment folder, which is recognised', () => {
    const a = createAttachmentUploadPath();
    expect(a).toMatch(/^Uploads\/\.attachments\/[0-9a-f-]{36}$/);
    expect(createAttachmentUploadPath()).not.toBe(a);
    expect(isAttachmentUploadPath(a)).toBe(true);
    expect(isAttachmentUploadPath(`/${a}/file.txt`)).toBe(true);
    expect(isAttachmentUploadPath('Uploads/other/file.txt')).toBe(false);
    expect(isAttachmentUploadPath('Uploads/.attachments/not-a-uuid')).toBe(false);
  });
});

describe('batch checks, in order', () => {
  test.each([
    ['1001 files', Array.from({ length: 1001 }, (_, i) => asset(`f${i}.txt`)), 'Too Many Files', 'You can only upload up to 1000 files at once.'],
    ['a 256-code-point name', [asset(`${'é'.repeat(252)}.txt`)], 'File name too long', 'File names must be 255 characters or fewer.'],
    ['a long folder path with a short name', [asset(`${'d'.repeat(300)}/short.txt`)], null, null],
    ['a 255-code-point name of astral characters', [asset(`${'😀'.repeat(251)}.txt`)], null, null],
    ['a 2 GiB PDF', [sized('big.pdf', 2 * GIB)], 'File too large', 'Each file must be 1 GB or less.'],
    ['a 2 GiB video', [sized('clip.mp4', 2 * GIB, 'video/mp4')], null, null],
    ['a 6 GiB video', [sized('clip.mp4', 6 * GIB, 'video/mp4; codecs=avc1')], 'File too large', 'Each file must be 5 GB or less.'],
    ['26 one-GiB files', Array.from({ length: 26 }, (_, i) => sized(`p${i}.pdf`, GIB)), 'Upload too large', 'The total upload size must be 25 GB or less.'],
    ['1001 files with a long name: the count comes first', [...Array.from({ length: 1000 }, (_, i) => asset(`f${i}`)), asset('x'.repeat(300))], 'Too Many Files', expect.any(String)],
  ])('%s', (_, assets, title, message) => {
    const refusal = checkUploadBatch(assets);
    expect(refusal).toEqual(title ? { title, message } : null);
  });
});

describe('composer uploads', () => {
  const FOLDER = 'Uploads/.attachments/11111111-1111-4111-8111-111111111111';

  function composer(initial = new Map()) {
    let attachments = initial;
    let scope = 'room:1';
    return {
      deps: {
        roomId: 'r-1',
        draftScope: 'room:1',
        currentScope: () => scope,
        getAttachments: () => attachments,
        setAttachments: (next: typeof attachments) => (attachments = next),
        uploadPath: () => FOLDER,
        uploadId: () => 'up-1',
        progress: createUploadProgressStore(),
      },
      get attachments() {
        return attachments;
      },
      leave: () => (scope = 'room:2'),
    };
  }

  test('a 1001-file batch is refused with a toast before any upload request', async () => {
    const upload = jest.fn();
    const c = composer();
    const result = await uploadComposerFiles(
      Array.from({ length: 1001 }, (_, i) => asset(`f${i}.txt`)),
      { ...c.deps, upload },
    );
    expect(result).toBeNull();
    expect(upload).not.toHaveBeenCalled();
    expect(c.attachments.size).toBe(0);
    expect(toasts).toEqual([{ type: 'error', title: 'Too Many Files', message: 'You can only upload up to 1000 files at once.' }]);
  });

  test('files show as uploading at once, then become the stored files or errors', async () => {
    let release!: (r: UploadFilesResult) => void;
    const upload = jest.fn(() => new Promise<UploadFilesResult>((resolve) => (release = resolve)));
    const c = composer();
    const a = asset('a.txt');
    const b = asset('b.txt');
    const done = uploadComposerFiles([a, b], { ...c.deps, upload });
    expect([...c.attachments.values()].map((x) => [x.path, x.uploadStatus, x.uploadId])).toEqual([
      [`/${FOLDER}/a.txt`, 'uploading', 'up-1'],
      [`/${FOLDER}/b.txt`, 'uploading', 'up-1'],
    ]);
    expect(upload).toHaveBeenCalledWith({ assets: [a, b], uploadPath: FOLDER, roomId: 'r-1' });
    release({ success: false, uploadedFiles: [{ filename: 'a.txt', path: `${FOLDER}/a.txt`, type: 'file' }], failedUploads: [{ asset: b, message: 'b.txt failed to upload' }] });
    jest.spyOn(console, 'error').mockImplementation(() => {});
    await done;
    expect([...c.attachments.values()].map((x) => [x.path, x.uploadStatus, x.uploadError])).toEqual([
      [`/${FOLDER}/a.txt`, undefined, undefined],
      [`/${FOLDER}/b.txt`, 'error', 'b.txt failed to upload'],
    ]);
    expect(console.error).toHaveBeenCalledWith('Files failed to upload:', ['b.txt: b.txt failed to upload']);
  });

  test('a batch whose scope changed before it reports is dropped', async () => {
    const c = composer();
    const upload = jest.fn(async () => {
      c.leave();
      return { success: true, uploadedFiles: [{ filename: 'a.txt', path: `${FOLDER}/a.txt`, type: 'file' as const }], failedUploads: [] };
    });
    await uploadComposerFiles([asset('a.txt')], { ...c.deps, upload });
    expect([...c.attachments.values()][0].uploadStatus).toBe('uploading');
  });

  test('files past the attachment limit are left out with the too-many toast', () => {
    const full = new Map(Array.from({ length: 999 }, (_, i) => [`/x/${i}`, { path: `/x/${i}`, fileName: `${i}`, kind: 'file' as const }]));
    const { map, accepted, overLimit } = addUploadingFiles(full, [asset('a'), asset('b')], FOLDER, 'up-2');
    expect(map.size).toBe(1000);
    expect(accepted.map((x) => x.name)).toEqual(['a']);
    expect(overLimit).toBe(true);
  });

  test('applying a result touches only its own batch', () => {
    const map = new Map([
      ['/o/x', { path: '/o/x', fileName: 'x', kind: 'file' as const, uploadStatus: 'uploading' as const, uploadId: 'other' }],
      [`/${FOLDER}/a`, { path: `/${FOLDER}/a`, fileName: 'a', kind: 'file' as const, uploadStatus: 'uploading' as const, uploadId: 'up-1' }],
    ]);
    const next = applyUploadResult(map, 'up-1', FOLDER, { success: true, uploadedFiles: [{ filename: 'a', path: `${FOLDER}/a`, type: 'file' }], failedUploads: [] });
    expect(next.get('/o/x')!.uploadStatus).toBe('uploading');
    expect(next.get(`/${FOLDER}/a`)!.uploadStatus).toBeUndefined();
  });
});

describe('upload progress panel', () => {
  function fakeTimers() {
    const pending: { at: number; fn: () => void }[] = [];
    return {
      timers: {
        set: ((fn: () => void, ms: number) => pending.push({ at: ms, fn })) as unknown as typeof setTimeout,
        clear: (() => pending.splice(0)) as unknown as typeof clearTimeout,
      },
      pending,
    };
  }

  test('lists files by name, titles the batch, and closes 5000 ms after a successful end', () => {
    const { timers, pending } = fakeTimers();
    const store = createUploadProgressStore(timers);
    const batch = store.startBatch(['zeta.txt', 'alpha.txt']);
    expect(store.getSnapshot()).toMatchObject({ visible: true, title: 'Uploading 2 files', entries: [{ name: 'alpha.txt', status: 'pending' }, { name: 'zeta.txt', status: 'pending' }] });
    store.finishBatch(batch, { success: true, uploaded: ['zeta.txt', 'alpha.txt'], failed: [] });
    expect(store.getSnapshot()).toMatchObject({ title: 'Upload completed', entries: [{ status: 'done' }, { status: 'done' }] });
    expect(pending.map((p) => p.at)).toEqual([5000]);
    pending[0].fn();
    expect(store.getSnapshot().visible).toBe(false);
  });

  test('a failure titles the panel "Upload failed" and keeps it open when nothing succeeded', () => {
    const { timers, pending } = fakeTimers();
    const store = createUploadProgressStore(timers);
    const batch = store.startBatch(['a.txt']);
    store.finishBatch(batch, { success: false, uploaded: [], failed: [{ name: 'a.txt', message: 'a.txt failed to upload' }] });
    expect(store.getSnapshot()).toMatchObject({ visible: true, title: 'Upload failed', entries: [{ status: 'failed', message: 'a.txt failed to upload' }] });
    expect(pending).toEqual([]);
  });

  test('a batch started while another runs joins the list; one started after clears it', () => {
    const { timers } = fakeTimers();
    const store = createUploadProgressStore(timers);
    const first = store.startBatch(['a']);
    const second = store.startBatch(['b']);
    expect(store.getSnapshot().entries.map((e) => e.name)).toEqual(['a', 'b']);
    store.finishBatch(first, { success: true, uploaded: ['a'], failed: [] });
    expect(store.getSnapshot().title).toBe('Uploading 2 files');
    store.finishBatch(second, { success: true, uploaded: ['b'], failed: [] });
    store.startBatch(['c']);
    expect(store.getSnapshot().entries.map((e) => e.name)).toEqual(['c']);
  });
});
