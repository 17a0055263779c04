import { existsSync } from 'node:fs';
import path from 'node:path';

import { pageScripts, routeChunks } from './buildInfo';
import { assert, assertEqual, test } from './harness';

test('every page lists the chunks of its route and layouts; billing needs no other chunk before rendering', async ({ distDir }) => {
  const chunks = routeChunks(distDir);
  const cases: [string, string[]][] = [
    [
      'settings/billing.html',
      [
        '(protected)/(tabs)/_layout.tsx',
        '(protected)/(tabs)/settings/billing.tsx',
        '(protected)/(tabs)/settings/_layout.tsx',
        '(protected)/_layout.tsx',
        '_layout.tsx',
      ],
    ],
    ['index.html', ['index.tsx', '_layout.tsx']],
    ['login.html', ['(auth)/login.tsx', '_layout.tsx']],
    ['h/[roomId].html', ['(protected)/(tabs)/_layout.tsx', '(protected)/(tabs)/h/[roomId].tsx', '(protected)/(tabs)/h/_layout.tsx', '(protected)/_layout.tsx', '_layout.tsx']],
  ];
  for (const [page, routeFiles] of cases) {
    const scripts = pageScripts(distDir, page);
    const names = scripts.map((s) => path.basename(s).replace(/-[0-9a-f]{32}\.js$/, ''));
    assertEqual(names.slice(0, 1), ['__expo-metro-runtime'], `${page} first script`);
    assertEqual(names.slice(-2), ['__common', 'entry'], `${page} last scripts`);
    const routeScripts = scripts.slice(1, -2);
    const expected = routeFiles.map((file) => {
      assert(chunks[file], `no chunk for ${file}`);
      return chunks[file];
    });
    assertEqual([...routeScripts].sort(), [...expected].sort(), `${page} route chunks`);
  }
});

test('the build holds the manifest, app-link files, icons and the not-found page', async ({ distDir }) => {
  for (const file of [
    'manifest.json',
    '.well-known/apple-app-site-association',
    '.well-known/assetlinks.json',
    'favicon.ico',
    'apple-touch-icon.png',
    'icon-192.png',
    'icon-512.png',
    'icon-maskable-192.png',
    'icon-maskable-512.png',
    '+not-found.html',
    'settings/billing.html',
    '(protected)/(tabs)/settings/billing.html',
    'n/[notificationId]/r/[roomId].html',
    'assets/assets/fonts/Inter.woff2',
    'assets/assets/fonts/InterItalic.woff2',
    'assets/assets/fonts/RobotoMono.woff2',
    'assets/assets/fonts/RobotoMonoItalic.woff2',
  ]) {
    assert(existsSync(path.join(distDir, file)), `missing ${file}`);
  }
});
