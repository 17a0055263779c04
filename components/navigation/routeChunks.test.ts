import fs from 'node:fs';
import path from 'node:path';

import * as routeConstants from '@/lib/routes';
import { childPatterns, HOT_ROUTE_PATTERNS, layoutKeysFor, matchRoutePattern, TAB_NAMES, TABS_LAYOUT_KEY } from '@/lib/routes';

import { LAYOUT_CHUNKS, PAGE_CHUNKS } from './routeChunks';

// The loaders are lazy: reading the tables loads no route file.
const patterns = Object.keys(PAGE_CHUNKS);
const layoutKeys = Object.keys(LAYOUT_CHUNKS);

describe('route matching', () => {
  test.each([
    ['/n/abc/r/def', '/n/[notificationId]/r/[roomId]', ['__tabs__', '/n']],
    ['/settings/billing', '/settings/billing', ['__tabs__', '/settings']],
    ['/settings/billing?tab=1#top', '/settings/billing', ['__tabs__', '/settings']],
    ['/n/replies/r/room1', '/n/replies/r/[roomId]', ['__tabs__', '/n', '/n/replies']],
    ['/n/r/room1', '/n/r/[roomId]', ['__tabs__', '/n']],
    ['/n/drafts', '/n/drafts', ['__tabs__', '/n']],
    ['/r/room1/extra', '/r/[roomId]', ['__tabs__', '/r']],
    ['/settings/models', '/settings', ['__tabs__', '/settings']],
    ['/', '/', []],
  ])('%s matches %s and loads layouts %j', (path, pattern, layouts) => {
    const matched = matchRoutePattern(path, patterns);
    expect(matched).toBe(pattern);
    expect(layoutKeysFor(matched!, layoutKeys)).toEqual(layouts);
  });

  test('the empty pattern matches only the empty path; unknown paths match nothing', () => {
    expect(matchRoutePattern('/unknown', patterns)).toBeUndefined();
    expect(matchRoutePattern('/h/abc', patterns)).toBeUndefined();
  });

  test('the tables have 33 pages and 14 layouts; hot routes are all preloadable', () => {
    expect(patterns).toHaveLength(33);
    expect(layoutKeys).toHaveLength(14);
    for (const hot of HOT_ROUTE_PATTERNS) expect(patterns).toContain(hot);
  });

  test('children of a prefix are the longer patterns under it', () => {
    expect(childPatterns('/n', patterns).sort()).toEqual(
      ['/n/draft', '/n/drafts', '/n/sent', '/n/replies', '/n/r/[roomId]', '/n/replies/r/[roomId]', '/n/[notificationId]/r/[roomId]'].sort(),
    );
    expect(childPatterns('/more', patterns)).toEqual([]);
  });
});

// The tables against the route files in app/. The chunk tables are read from their source, because a loader
// only shows which file it names by loading it.
const ROOT = path.resolve(__dirname, '..', '..');
const TABS_DIR = 'app/(protected)/(tabs)/';

// Pages of the tab shell that load on navigation only. A new page goes into PAGE_CHUNKS or onto this list.
const NAVIGATION_ONLY = [
  '/compose',
  '/evidence/[roomId]/[sourceId]',
  '/h',
  '/h/[roomId]',
  '/n/[notificationId]/task/[workspaceId]/[taskId]',
  '/q',
  '/q/r/[roomId]',
  '/sessions',
  '/sessions/[sessionId]',
  '/settings/emojis',
  '/settings/import',
  '/settings/import/microsoft-teams',
  '/settings/import/slack',
  '/settings/machines',
  '/settings/machines/[machineId]',
  '/settings/machines/pair',
  '/settings/memory',
  '/settings/models',
  '/settings/plugins',
  '/settings/plugins/[pluginId]',
  '/settings/plugins/categories/[categoryId]',
  '/settings/plugins/custom/[connectionId]',
  '/settings/skills',
  '/settings/tasks',
  '/settings/webhooks',
  '/settings/webhooks/[webhookId]',
  '/settings/workspace-context',
];

interface RouteTables {
  pages: Record<string, string>;
  layouts: Record<string, string>;
  tabNames: readonly string[];
  routes: Record<string, string>;
}

function listRouteFiles(dir = path.join(ROOT, 'app')): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return listRouteFiles(full);
    return /\.tsx?$/.test(entry.name) ? [path.relative(ROOT, full)] : [];
  });
}

function chunkTable(source: string, name: string): Record<string, string> {
  const body = source.slice(source.indexOf(`export const ${name}`)).split('\n};')[0];
  return Object.fromEntries(
    [...body.matchAll(/(?:'([^']+)'|(\w+)): \(\) => import\('@\/(app\/[^']+)'\)/g)].map((m) => [m[1] ?? m[2], m[3]]),
  );
}

function realTables(): RouteTables {
  const source = fs.readFileSync(path.join(__dirname, 'routeChunks.ts'), 'utf8');
  const routes = Object.fromEntries(Object.entries(routeConstants).filter(([name, value]) => name.endsWith('_ROUTE') && typeof value === 'string')) as Record<string, string>;
  return { pages: chunkTable(source, 'PAGE_CHUNKS'), layouts: chunkTable(source, 'LAYOUT_CHUNKS'), tabNames: TAB_NAMES, routes };
}

// "app/(protected)/(tabs)/n/[id]/index.tsx" -> "/n/[id]"; groups and a last "index" leave no segment.
function urlOf(file: string): string {
  const segments = file.replace(/^app\//, '').replace(/\.tsx?$/, '').split('/');
  if (segments[segments.length - 1] === 'index' || segments[segments.length - 1] === '_layout') segments.pop();
  return `/${segments.filter((s) => !/^\(.*\)$/.test(s)).join('/')}`;
}

/** What the route files have that the tables lack (missing), and what the tables name that is not there (extra). */
function routeTableDrift(files: readonly string[], tables: RouteTables): { missing: string[]; extra: string[] } {
  const missing: string[] = [];
  const extra: string[] = [];
  const stem = (file: string) => file.replace(/\.tsx?$/, '');
  const byStem = new Map(files.map((file) => [stem(file), file]));
  const isPage = (file: string) => !/\/(_layout|\+[^/]*)\.tsx?$/.test(file);
  const tabPages = files.filter((file) => (file.startsWith(TABS_DIR) || file === 'app/index.tsx') && isPage(file));

  for (const [key, target] of Object.entries(tables.pages)) {
    const file = byStem.get(target);
    if (!file || !isPage(file)) extra.push(`page chunk ${key}: no route file ${target}`);
    else if (urlOf(file) !== key) extra.push(`page chunk ${key}: ${target} is the page ${urlOf(file)}`);
  }
  for (const [key, target] of Object.entries(tables.layouts)) {
    const file = byStem.get(target);
    const expected = key === TABS_LAYOUT_KEY ? `${TABS_DIR}_layout` : `${TABS_DIR}${key.slice(1)}/_layout`;
    if (!file) extra.push(`layout chunk ${key}: no route file ${target}`);
    else if (target !== expected) extra.push(`layout chunk ${key}: names ${target}, not ${expected}`);
  }
  const preloaded = new Set(Object.keys(tables.pages));
  const navigationOnly = new Set(NAVIGATION_ONLY);
  for (const file of tabPages) {
    const url = urlOf(file);
    if (!preloaded.has(url) && !navigationOnly.has(url)) missing.push(`page ${url} (${file}): in neither PAGE_CHUNKS nor the navigation-only list`);
  }
  const tabPageUrls = new Set(tabPages.map(urlOf));
  for (const url of navigationOnly) if (!tabPageUrls.has(url)) extra.push(`navigation-only page ${url}: no route file`);
  // Every layout on the way to a preloaded page is preloaded with it.
  for (const file of files.filter((f) => f.startsWith(TABS_DIR) && /\/_layout\.tsx?$/.test(f))) {
    const prefix = urlOf(file);
    const key = prefix === '/' ? TABS_LAYOUT_KEY : prefix;
    const needed = [...preloaded].some((page) => page === prefix || page.startsWith(`${prefix}/`) || key === TABS_LAYOUT_KEY);
    if (needed && !(key in tables.layouts)) missing.push(`layout ${key} (${file}): not in LAYOUT_CHUNKS`);
  }
  const tabFolders = new Set(
    files.filter((f) => f.startsWith(TABS_DIR) && /^[^/]+\/_layout\.tsx?$/.test(f.slice(TABS_DIR.length))).map((f) => f.slice(TABS_DIR.length).split('/')[0]),
  );
  for (const folder of tabFolders) if (!tables.tabNames.includes(folder)) missing.push(`tab ${folder}: not in TAB_NAMES`);
  for (const name of tables.tabNames) if (!tabFolders.has(name)) extra.push(`tab ${name}: no folder with a _layout under ${TABS_DIR}`);
  const allPages = new Set(files.filter(isPage).map(urlOf));
  for (const [name, url] of Object.entries(tables.routes)) if (!allPages.has(url)) extra.push(`${name} ${url}: no route file`);
  return { missing: missing.sort(), extra: extra.sort() };
}

describe('route tables and route files', () => {
  const files = listRouteFiles();

  test('the tables match the route files in app/', () => {
    const tables = realTables();
    // The source was read whole: the same keys as the tables the preloader gets.
    expect(Object.keys(tables.pages).sort()).toEqual(Object.keys(PAGE_CHUNKS).sort());
    expect(Object.keys(tables.layouts).sort()).toEqual(Object.keys(LAYOUT_CHUNKS).sort());
    expect(routeTableDrift(files, tables)).toEqual({ missing: [], extra: [] });
  });

  test.each([
    [
      'a page added without its table entry',
      [...files, `${TABS_DIR}n/archive.tsx`],
      { missing: [`page /n/archive (${TABS_DIR}n/archive.tsx): in neither PAGE_CHUNKS nor the navigation-only list`], extra: [] },
    ],
    [
      'a tab folder added without its tab name',
      [...files, `${TABS_DIR}z/_layout.tsx`, `${TABS_DIR}z/index.tsx`],
      {
        missing: [`page /z (${TABS_DIR}z/index.tsx): in neither PAGE_CHUNKS nor the navigation-only list`, 'tab z: not in TAB_NAMES'],
        extra: [],
      },
    ],
    [
      'a layout added under a preloaded section',
      [...files, `${TABS_DIR}n/r/_layout.tsx`],
      { missing: [`layout /n/r (${TABS_DIR}n/r/_layout.tsx): not in LAYOUT_CHUNKS`], extra: [] },
    ],
    [
      'a route file removed that the tables still name',
      files.filter((f) => f !== `${TABS_DIR}d/[roomId].tsx` && f !== `${TABS_DIR}q/index.tsx`),
      { missing: [], extra: ['navigation-only page /q: no route file', `page chunk /d/[roomId]: no route file ${TABS_DIR}d/[roomId]`] },
    ],
  ])('%s is reported', (_name, changed, drift) => {
    expect(routeTableDrift(changed, realTables())).toEqual(drift);
  });

  test('a table entry under the wrong key, a tab name without a folder and a route constant without a page are reported', () => {
    const tables = realTables();
    const pages = { ...tables.pages, '/d/[id]': tables.pages['/d/[roomId]'] };
    expect(routeTableDrift(files, { ...tables, pages, tabNames: [...tables.tabNames, 'gone'], routes: { ...tables.routes, OLD_ROUTE: '/old' } })).toEqual({
      missing: [],
      extra: ['OLD_ROUTE /old: no route file', `page chunk /d/[id]: ${TABS_DIR}d/[roomId] is the page /d/[roomId]`, `tab gone: no folder with a _layout under ${TABS_DIR}`],
    });
  });
});
