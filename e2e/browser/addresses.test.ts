import type { Page, Route } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { newRoom } from './chat-room-page';
import { assertEqual, test, type TestContext } from './harness';

// Every page of the main application keeps its own address: opened directly, reached from another tab, after a
// switch to another tab and back (its tab hidden behind the route gate meanwhile), and after a reload.

interface RouteCase {
  path: string;
  /** The page name the screen shows (its heading and the document title). */
  title: string;
  /** The address a redirecting route lands on, there to stay. */
  lands?: string;
  /** For a screen that names its page in no heading: a text only that screen shows. */
  shows?: string;
  /** The real control that leads there from another tab, where the navigation has one. */
  via?: (page: Page) => Promise<void>;
}

// A composer that takes the focus a moment after its page shows closes a menu opened just before (builds of the
// compose view before it checked for a held focus did): a menu that closed by itself is opened again.
async function pickFromMenu(page: Page, open: () => Promise<void>, name: string): Promise<void> {
  for (let attempt = 1; ; attempt += 1) {
    await open();
    const item = page.getByRole('menuitem', { name, exact: true });
    try {
      await item.click({ timeout: 4000 });
      return;
    } catch (error) {
      if (attempt === 3 || (await item.isVisible())) throw error;
    }
  }
}

const railTab = (name: string) => (page: Page) => page.getByRole('navigation').getByRole('tab', { name, exact: true }).click();
const fromMore = (name: string) => (page: Page) =>
  pickFromMenu(page, () => page.getByRole('navigation').getByRole('tab', { name: 'More', exact: true }).click(), name);
const fromProfileMenu = (name: string) => (page: Page) => pickFromMenu(page, () => page.getByRole('button', { name: 'Profile' }).first().click(), name);

// A room view shows a real room: ROOM in a case stands for the id of a room seeded for the run, and for its name.
const ROOM = ':room';
// Room and home links write every parameter, empty when unset.
const CLEARED = 'messageId=&threadRootId=&main=&panel=&attachments=&attachmentIndex=';
const homeOn = (tab: string) => `/h?${CLEARED}&tab=${tab}&creationType=&returnTo=&returnFrom=`;
const roomOnHome = (tab: string) => `/h/${ROOM}?${CLEARED}&tab=${tab}&creationType=&returnTo=&returnFrom=&instant=`;

const TAB_ROUTES: RouteCase[] = [
  { path: '/h', title: 'Home', via: railTab('Home') },
  { path: `/h/${ROOM}`, title: ROOM },
  { path: '/compose', title: 'New message', shows: 'How can I help you?' },
  // Threads and direct messages are scopes of the home tab now: their old links land there.
  { path: '/r', title: 'Home', lands: homeOn('threads') },
  { path: `/r/${ROOM}`, title: ROOM, lands: roomOnHome('home') },
  { path: '/d', title: 'Home', lands: homeOn('dms') },
  { path: `/d/${ROOM}`, title: ROOM, lands: roomOnHome('dms') },
  { path: '/n', title: 'Activity', via: railTab('Activity') },
  { path: `/n/r/${ROOM}`, title: ROOM },
  { path: `/n/notif-1/r/${ROOM}`, title: ROOM },
  { path: '/n/notif-1/task/ws-1/task-9', title: 'Scheduled task', shows: 'Task task-9' },
  { path: '/n/replies', title: 'Replies' },
  { path: `/n/replies/r/${ROOM}`, title: ROOM },
  { path: '/n/draft', title: 'Drafts', shows: 'No drafts yet' },
  { path: '/n/drafts', title: 'Drafts', shows: 'No drafts yet' },
  { path: '/n/sent', title: 'Sent', shows: 'No sent messages' },
  { path: '/t', title: 'Tasks', shows: 'No tasks found' },
  { path: `/t/task-1/r/${ROOM}`, title: ROOM },
  { path: '/scheduled', title: 'Scheduled', via: railTab('Scheduled') },
  // Without the redesign flag /tasks is the older screen's address.
  { path: '/tasks', title: 'Scheduled', lands: '/scheduled' },
  { path: '/sessions', title: 'Sessions', shows: 'No sessions found.', via: railTab('Sessions') },
  { path: '/sessions/session-4', title: 'Session', shows: 'This session does not exist.' },
  // The sent list lives beside the drafts now; a sent task opens its room on the activities tab.
  { path: '/o', title: 'Sent', shows: 'No sent messages', lands: '/n/sent?tab=home&filter=&creationType=&returnTo=&returnFrom=' },
  { path: `/o/task-2/r/${ROOM}`, title: ROOM, lands: `/n/r/${ROOM}?${CLEARED.replace('main=', 'main=channel')}&tab=&creationType=&returnTo=%2Fn%2Fsent&returnFrom=main&instant=` },
  { path: '/q', title: 'Search', shows: 'Find messages, chats, people and artifacts.' },
  { path: '/q?query=launch%20plan', title: 'Search', shows: 'Find messages, chats, people and artifacts.' },
  { path: `/q/r/${ROOM}`, title: ROOM },
  { path: '/l', title: 'Library', via: railTab('Library') },
  { path: '/b', title: 'Bookmarks', via: fromMore('Bookmarks') },
  { path: `/b/bookmark-1/r/${ROOM}`, title: ROOM },
  // Live calls are in the "more" menu only with the live-chat flag, which the local service leaves off.
  { path: '/live', title: 'Live Calls' },
  { path: `/live/${ROOM}`, title: ROOM },
  { path: '/more', title: 'More' },
  { path: '/evidence/room-14/source-2', title: 'Source evidence' },
];

const SETTINGS_ROUTES: RouteCase[] = [
  { path: '/settings', title: 'Settings', via: fromProfileMenu('Settings') },
  { path: '/settings/account', title: 'Account' },
  { path: '/settings/account?focus=email', title: 'Account' },
  { path: '/settings/preferences', title: 'Preferences' },
  { path: '/settings/people', title: 'People' },
  { path: '/settings/workspace', title: 'Workspace' },
  { path: '/settings/workspace-context', title: 'Workspace context' },
  { path: '/settings/billing', title: 'Billing' },
  { path: '/settings/usage', title: 'Usage' },
  { path: '/settings/emojis', title: 'Custom emojis' },
  { path: '/settings/connectors', title: 'Connectors' },
  { path: '/settings/plugins', title: 'Plugins' },
  { path: '/settings/plugins/plugin-1', title: 'Plugin' },
  { path: '/settings/plugins/categories/category-1', title: 'Plugin category' },
  { path: '/settings/plugins/custom/connection-1', title: 'Custom server' },
  { path: '/settings/models', title: 'Models' },
  { path: '/settings/memory', title: 'Memory' },
  { path: '/settings/skills', title: 'Skills' },
  { path: '/settings/tasks', title: 'Scheduled', lands: '/scheduled' },
  { path: '/settings/webhooks', title: 'Webhooks' },
  { path: '/settings/webhooks/webhook-1', title: 'Webhook' },
  { path: '/settings/machines', title: 'Machines' },
  { path: '/settings/machines/machine-1', title: 'Machine' },
  { path: '/settings/machines/pair', title: 'Pair a machine' },
  { path: '/settings/import', title: 'Import' },
  { path: '/settings/import/slack', title: 'Import from Slack' },
  { path: '/settings/import/microsoft-teams', title: 'Import from Microsoft Teams' },
];

const HOME: RouteCase = { path: '/h', title: 'Home', via: railTab('Home') };
const ACTIVITY: RouteCase = { path: '/n', title: 'Activity', via: railTab('Activity') };

const addressOf = (page: Page) => {
  const url = new URL(page.url());
  return url.pathname + url.search;
};

// The rail highlights home for the home, threads and direct-message tabs.
const tabOf = (path: string) => path.split(/[/?]/)[1];
const homeTabs = ['h', 'r', 'd'];

/** Waits until `route`'s screen shows, lets the router finish what that render set off, then reads the address. */
async function expectAt(page: Page, route: RouteCase, step: string): Promise<void> {
  const at = route.lands ?? route.path;
  try {
    await page.waitForFunction((title) => document.title === `${title} · Corvessa`, route.title, { timeout: 10000 });
    // The screen itself, not a hidden tab's: placeholders and room views name their page in a heading (home has none).
    if (route.shows) await page.getByText(route.shows, { exact: true }).locator('visible=true').first().waitFor({ timeout: 10000 });
    else if (at.split('?')[0] !== '/h') await page.locator('[role=heading]:visible', { hasText: new RegExp(`^${route.title}$`) }).first().waitFor({ timeout: 10000 });
  } catch {
    throw new Error(`${route.path} (${step}): the screen "${route.title}" did not show; at ${addressOf(page)} titled "${await page.title()}"`);
  }
  // The address was rewritten in the state change that follows a tab's first render: two frames see it through.
  await page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));
  assertEqual(addressOf(page), at, `address of ${route.path} (${step})`);
}

/**
 * From `route` off to another tab through the navigation, while `route`'s tab stays mounted behind its gate, and
 * back: through the page's own control where the navigation has one, else with the browser's Back where the switch
 * left `route` behind it in the history (a tab press replaces the route, so it may not).
 */
async function leaveAndComeBack(page: Page, route: RouteCase, other: RouteCase): Promise<void> {
  const entries = await page.evaluate(() => window.history.length);
  await other.via!(page);
  await expectAt(page, other, `switched away from ${route.path}`);
  if (route.via) {
    await route.via(page);
    await expectAt(page, route, 'reached from another tab');
  } else if ((await page.evaluate(() => window.history.length)) > entries) {
    await page.goBack();
    await expectAt(page, route, 'back from another tab');
  }
}

// Each share of the table runs in two pages of one signed-in browser at once, each page taking every other route.
const PAGES = 2;
const SHARE = 4;

/** The cases with ROOM made real: one channel every signed-in person belongs to, named after the run. */
async function withRoom(baseUrl: string, routes: RouteCase[]): Promise<RouteCase[]> {
  if (!routes.some((route) => route.path.includes(ROOM))) return routes;
  const name = `Addresses ${Date.now() % 1000000}`;
  const id = await newRoom(baseUrl, name);
  const real = (text: string) => text.replace(ROOM, id);
  return routes.map((route) => ({ ...route, path: real(route.path), title: route.title === ROOM ? name : route.title, lands: route.lands && real(route.lands) }));
}

async function checkEveryRoute({ baseUrl, newPage }: TestContext, share: RouteCase[]): Promise<void> {
  const routes = await withRoom(baseUrl, share);
  const first = await newPage();
  await signInThroughLogin(first, baseUrl);
  const pages = [first, ...(await Promise.all(Array.from({ length: PAGES - 1 }, () => newPage())))];
  await Promise.all(
    pages.map(async (page, index) => {
      page.setDefaultTimeout(10000);
      for (const route of routes.filter((_, i) => i % PAGES === index)) {
        await page.goto(`${baseUrl}${route.path}`, { waitUntil: 'commit' });
        await expectAt(page, route, 'opened directly');
        await page.reload({ waitUntil: 'commit' });
        await expectAt(page, route, 'reloaded');
        await leaveAndComeBack(page, route, homeTabs.includes(tabOf(route.path)) ? ACTIVITY : HOME);
      }
    }),
  );
}

const ALL_ROUTES = [...TAB_ROUTES, ...SETTINGS_ROUTES];
for (let at = 0; at < ALL_ROUTES.length; at += SHARE) {
  const share = ALL_ROUTES.slice(at, at + SHARE);
  test(`${share[0].path} to ${share[share.length - 1].path}: each page keeps its address opened directly, reloaded, and through switches to another tab and back`, (ctx) =>
    checkEveryRoute(ctx, share));
}

test('on a phone the bottom bar and its curtain keep each page on its own address', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  await page.setViewportSize({ width: 390, height: 800 });
  const bottomTab = (name: string) => (p: Page) => p.getByRole('tab', { name, exact: true }).click();
  const home: RouteCase = { path: '/h', title: 'Home', via: bottomTab('Home') };
  const activity: RouteCase = { path: '/n', title: 'Activity', via: bottomTab('Activity') };

  // Deeper pages than these take the whole screen without the bar, except in activities.
  for (const route of [
    { path: '/n/replies', title: 'Replies' },
    { path: '/n/drafts', title: 'Drafts', shows: 'No drafts yet' },
    { path: '/settings', title: 'Settings' },
    { path: '/l', title: 'Library', via: bottomTab('Library') },
    { path: '/h', title: 'Home', via: bottomTab('Home') },
  ] satisfies RouteCase[]) {
    await page.goto(`${baseUrl}${route.path}`, { waitUntil: 'commit' });
    await expectAt(page, route, 'opened directly on a phone');
    await page.reload({ waitUntil: 'commit' });
    await expectAt(page, route, 'reloaded on a phone');
    await leaveAndComeBack(page, route, tabOf(route.path) === 'h' ? activity : home);
  }
});

test('while the sign-in check is slow the address keeps the page, and a reload then shows the same page', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  const route: RouteCase = { path: '/settings/account', title: 'Account' };
  // Hold the session's token refresh: the protected layout shows its spinner, its stack not mounted yet.
  const held: Route[] = [];
  let release = false;
  await page.route(/\/api\/v1\/auth\/refresh/, (r) => (release ? void r.continue() : void held.push(r)));
  for (const step of ['opened directly', 'reloaded']) {
    release = false;
    if (step === 'reloaded') await page.reload({ waitUntil: 'commit' });
    else await page.goto(`${baseUrl}${route.path}`, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.querySelector('[role=progressbar]') !== null, undefined, { timeout: 15000 });
    await page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));
    assertEqual(addressOf(page), route.path, `address while the sign-in check runs (${step})`);
    release = true;
    held.splice(0).forEach((r) => void r.continue());
    await expectAt(page, route, `${step} after the sign-in check`);
  }
});
