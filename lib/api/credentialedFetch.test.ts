import { downloadApiFile, setTokenGetter } from '@/lib/api';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test/', apiVersion: 'v1' } }));

// A file of the API saved to disk: the token goes to the API origin only, and a refused or failed read saves
// nothing and opens nothing.

const fetchMock = jest.fn();
const realFetch = global.fetch;
const clicked: { href: string; download: string }[] = [];

beforeAll(() => {
  global.fetch = fetchMock as never;
  (URL as unknown as { createObjectURL: (b: Blob) => string }).createObjectURL = () => 'blob:saved';
  (URL as unknown as { revokeObjectURL: (u: string) => void }).revokeObjectURL = () => undefined;
  jest.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push({ href: this.href, download: this.download });
  });
  setTokenGetter(async () => 'secret-token');
});
afterAll(() => {
  global.fetch = realFetch;
});
beforeEach(() => {
  fetchMock.mockReset();
  clicked.length = 0;
});

const reply = (init: { status?: number; url?: string; redirected?: boolean }) => ({
  ok: (init.status ?? 200) < 300,
  status: init.status ?? 200,
  url: init.url ?? 'http://api.test/api/v1/channels/r/context/sources/s/files/a.md',
  redirected: init.redirected ?? false,
  blob: async () => new Blob(['# a']),
});

test('saves the file under its name, asking with the token and refusing redirects', async () => {
  fetchMock.mockResolvedValue(reply({}));
  await downloadApiFile('/api/v1/channels/r/context/sources/s/files/a.md', 'a.md');
  const [url, init] = fetchMock.mock.calls[0];
  expect(url).toBe('http://api.test/api/v1/channels/r/context/sources/s/files/a.md');
  expect(init).toMatchObject({ headers: { Authorization: 'Bearer secret-token' }, redirect: 'error', credentials: 'omit' });
  expect(clicked).toEqual([{ href: 'blob:saved', download: 'a.md' }]);
});

test.each([
  ['a URL on another origin', 'https://files.example/api/v1/a.md', reply({}), 'Refusing to send credentials to a non-API origin', false],
  ['a reply that was redirected elsewhere', '/api/v1/a.md', reply({ redirected: true, url: 'https://files.example/a.md' }), 'Refusing to send credentials to a non-API origin', true],
  ['a refused read', '/api/v1/a.md', reply({ status: 403 }), 'Download failed: 403', true],
])('%s saves nothing', async (_name, url, response, message, asked) => {
  fetchMock.mockResolvedValue(response);
  await expect(downloadApiFile(url, 'a.md')).rejects.toThrow(message);
  expect(fetchMock).toHaveBeenCalledTimes(asked ? 1 : 0);
  expect(clicked).toEqual([]);
});
