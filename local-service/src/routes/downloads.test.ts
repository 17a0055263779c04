import { startLocalService, type LocalService } from '../server';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());

describe('desktop downloads', () => {
  test('the manifest lists both platforms, and every address a download link may name answers with a page', async () => {
    const res = await fetch(`${service.url}/corvessa/latest/latest.json`);
    expect(res.status).toBe(200);
    const manifest = (await res.json()) as { version: string; platforms: Record<string, { url: string }> };
    expect(Object.keys(manifest.platforms).sort()).toEqual(['darwin-universal', 'windows-x86_64']);
    expect(manifest.version).toMatch(/^\d+\.\d+\.\d+$/);

    const windows = manifest.platforms['windows-x86_64'].url;
    const mac = manifest.platforms['darwin-universal'].url;
    // Browsers offer macOS visitors the disk image in place of the updater's archive.
    for (const url of [windows, mac, mac.replace('.app.tar.gz', '.dmg')]) {
      expect(url.startsWith(`${service.url}/downloads/`)).toBe(true);
      const page = await fetch(url);
      expect([url, page.status, page.headers.get('content-type')]).toEqual([url, 200, 'text/html; charset=utf-8']);
      expect(await page.text()).toContain('publishes no installers');
    }
  });

  test.each(['other.exe', '..%2Flatest.json', 'Corvessa_0.0.1_x64-setup.exe'])('an unknown download %s is a 404', async (file) => {
    const res = await fetch(`${service.url}/downloads/${file}`);
    expect(res.status).toBe(404);
  });
});
