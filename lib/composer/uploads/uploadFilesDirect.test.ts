import { FetchError, apiFetch } from '@/lib/api';

import { uploadFilesDirect, type UploadAsset } from '.';

jest.mock('@/lib/api', () => ({ ...jest.requireActual('@/lib/api'), apiFetch: jest.fn() }));
const mockedFetch = apiFetch as jest.Mock;

const GIB = 1073741824;
const asset = (name: string, body = 'x'): UploadAsset => ({ name, file: new Blob([body], { type: 'text/plain' }) });

beforeEach(() => mockedFetch.mockReset());

describe('uploadFilesDirect', () => {
  test('posts the files under their names with the upload path, and matches the stored files back', async () => {
    mockedFetch.mockResolvedValue({ uploadedFiles: [{ filename: 'a.txt', path: 'Uploads/f/a.txt' }] });
    const a = asset('a.txt');
    const b = asset('b.txt');
    const result = await uploadFilesDirect({ assets: [a, b], uploadPath: 'Uploads/f', roomId: 'room 1' });
    const [path, init] = mockedFetch.mock.calls[0];
    expect(path).toMatch(/^\/api\/(v\d+\/)?fs\/room%201\/upload_folder$/);
    expect(init.method).toBe('POST');
    const form = init.body as FormData;
    expect(form.getAll('files').map((f) => (f as File).name)).toEqual(['a.txt', 'b.txt']);
    expect(form.get('upload_path')).toBe('Uploads/f');
    expect(result).toEqual({
      success: false,
      uploadedFiles: [{ filename: 'a.txt', path: 'Uploads/f/a.txt', type: 'file' }],
      failedUploads: [{ asset: b, message: 'b.txt could not be confirmed' }],
    });
  });

  test('1001 assets: nothing is sent and every one fails with the count message', async () => {
    const assets = Array.from({ length: 1001 }, (_, i) => asset(`f${i}`));
    const result = await uploadFilesDirect({ assets, roomId: 'r' });
    expect(mockedFetch).not.toHaveBeenCalled();
    expect(result.failedUploads).toHaveLength(1001);
    expect(new Set(result.failedUploads.map((f) => f.message))).toEqual(new Set(['You can only upload up to 1000 files at once']));
  });

  test('planning failures come first; a request failure fails the rest with its message', async () => {
    mockedFetch.mockRejectedValue(new Error('Network request failed'));
    const big = { name: 'big.pdf', file: { size: 2 * GIB, type: 'application/pdf' } as Blob };
    const blank = asset('  /  ');
    const ok = asset('ok.txt');
    const result = await uploadFilesDirect({ assets: [ok, big, blank], roomId: 'r' });
    expect(result.failedUploads.map((f) => f.message)).toEqual(['big.pdf exceeds the 1 GiB file limit', '  /   has an invalid upload path', 'Network request failed']);
    expect(result.success).toBe(false);
  });

  test('a refusal of the service is reported in its own words', async () => {
    mockedFetch.mockRejectedValue(new FetchError('Request failed', { statusCode: 400, body: { error: 'Request body too large' } }));
    const result = await uploadFilesDirect({ assets: [asset('a.txt')], roomId: 'r' });
    expect(result.failedUploads.map((f) => f.message)).toEqual(['Request body too large']);
  });
});
