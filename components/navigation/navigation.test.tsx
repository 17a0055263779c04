import { INITIAL_HIDE_ON_SCROLL, nextHideOnScroll, type ScrollSample } from './hideOnScroll';
import { activeNavbarTab, fitSidebarTabs, getVisibleNavbarItems, MORE_ITEM_KEY, NEW_CONVERSATION_AVAILABLE, tabSelectTarget, type NavbarLists, type NavbarTabItem } from './tabs';

const flags = { liveChat: true, scheduledTasksV2: false, newConversation: true };
const keys = (lists: NavbarLists) => ({ tabs: lists.tabs.map((i) => i.key), dropdown: lists.dropdown.map((i) => i.key) });

describe('navigation items', () => {
  it('lists the wide rail and its dropdown, dropping live calls when live chat is off', () => {
    expect(keys(getVisibleNavbarItems(false, flags))).toEqual({
      tabs: ['h', 'compose', 'l', 'n', 'scheduled', 'sessions'],
      dropdown: ['bookmarks', 'live'],
    });
    expect(keys(getVisibleNavbarItems(false, { ...flags, liveChat: false })).dropdown).toEqual(['bookmarks']);
  });

  it('keeps at most four small-screen tabs and sends the rest to "more"', () => {
    expect(keys(getVisibleNavbarItems(true, flags))).toEqual({ tabs: ['h', 'n', 'compose', 'l'], dropdown: ['sessions', 'scheduled', 'bookmarks'] });
  });

  it('offers "New" now that the compose view exists, and leaves it out of both bars when it is not offered', () => {
    expect(NEW_CONVERSATION_AVAILABLE).toBe(true);
    expect(keys(getVisibleNavbarItems(false, { ...flags, newConversation: false }))).toEqual({
      tabs: ['h', 'l', 'n', 'scheduled', 'sessions'],
      dropdown: ['bookmarks', 'live'],
    });
    expect(keys(getVisibleNavbarItems(true, { ...flags, newConversation: false }))).toEqual({ tabs: ['h', 'n', 'l'], dropdown: ['sessions', 'scheduled', 'bookmarks'] });
  });

  it('turns scheduled into tasks under the scheduled-tasks-v2 flag', () => {
    const item = getVisibleNavbarItems(false, { ...flags, scheduledTasksV2: true }).tabs.find((i) => i.key === 'scheduled')!;
    expect([item.titleKey, item.icon, item.href]).toEqual(['rooms:tasks', 'workflow', '/tasks']);
  });

  it.each([
    [['(protected)', '(tabs)', 'r', '[roomId]'], false, 'h'],
    [['(protected)', '(tabs)', 'b'], false, 'bookmarks'],
    [['(protected)', '(tabs)', 'tasks'], false, 'scheduled'],
    [['(protected)', '(tabs)'], true, 'compose'],
    [['(protected)', '(tabs)'], false, 'h'],
    [['(protected)', '(tabs)', 'n'], false, 'n'],
  ])('segments %j (small %s) highlight %s', (segments, small, expected) => {
    expect(activeNavbarTab(segments, small)).toBe(expected);
  });
});

describe('fitSidebarTabs', () => {
  const lists = getVisibleNavbarItems(false, { liveChat: false, scheduledTasksV2: false, newConversation: true });
  const heights = { h: 40, compose: 40, l: 40, n: 40, scheduled: 40, sessions: 40, [MORE_ITEM_KEY]: 40 };
  // Six tabs plus "more": 7 × 40 + 6 × 16 = 376.
  it.each([
    [376, [], ['bookmarks']],
    [375, ['sessions'], ['sessions', 'bookmarks']],
    [320, ['sessions'], ['sessions', 'bookmarks']],
    [319, ['scheduled', 'sessions'], ['scheduled', 'sessions', 'bookmarks']],
    [263, ['l', 'scheduled', 'sessions'], ['l', 'scheduled', 'sessions', 'bookmarks']],
    [10, ['l', 'scheduled', 'sessions'], ['l', 'scheduled', 'sessions', 'bookmarks']],
  ])('at %d px collapses %j', (available, collapsed, dropdown) => {
    const fitted = fitSidebarTabs(lists, { available, heights });
    expect(fitted.tabs.map((i) => i.key)).toEqual(lists.tabs.map((i) => i.key).filter((k) => !collapsed.includes(k)));
    expect(fitted.dropdown.map((i) => i.key)).toEqual(dropdown);
  });

  it('keeps the lists without measurements and counts unknown heights as the largest', () => {
    expect(fitSidebarTabs(lists, null)).toBe(lists);
    // Only "h" is measured (60): 7 × 60 + 6 × 16 = 516 fits, 515 does not.
    expect(fitSidebarTabs(lists, { available: 516, heights: { h: 60 } }).tabs).toHaveLength(6);
    expect(fitSidebarTabs(lists, { available: 515, heights: { h: 60 } }).tabs).toHaveLength(5);
  });

  it('adds the "more" item only once something goes behind it', () => {
    const noDropdown = { tabs: lists.tabs, dropdown: [] };
    // Six tabs alone: 6 × 40 + 5 × 16 = 320.
    expect(fitSidebarTabs(noDropdown, { available: 320, heights }).dropdown).toEqual([]);
    // One item behind "more" saves nothing (the "more" item takes its place), so two go.
    expect(fitSidebarTabs(noDropdown, { available: 319, heights }).dropdown.map((i) => i.key)).toEqual(['scheduled', 'sessions']);
  });
});

describe('hide on scroll', () => {
  const list = (offset: number, extra: Partial<ScrollSample> = {}): ScrollSample => ({ offset, contentHeight: 2000, viewportHeight: 600, ...extra });
  const run = (offsets: number[], chrome = 52, extra: Partial<ScrollSample> = {}) =>
    offsets.reduce((s, o) => nextHideOnScroll(s, list(o, extra), chrome), INITIAL_HIDE_ON_SCROLL);

  it.each([
    ['12 px down stays shown', [100, 112], false],
    ['13 px down hides', [100, 113], true],
    ['down in small steps adds up', [100, 105, 110, 114], true],
    ['back near the top shows', [100, 140, 4], false],
    ['13 px up after hiding shows again', [100, 140, 127], false],
    ['12 px up after hiding stays hidden', [100, 140, 128], true],
  ])('%s', (_name, offsets, hidden) => {
    expect(run(offsets).hidden).toBe(hidden);
  });

  it('restarts the delta when the direction changes', () => {
    expect(run([100, 108, 104, 116]).hidden).toBe(false);
    expect(run([100, 108, 104, 117]).hidden).toBe(true);
  });

  it('does not hide when the list barely scrolls past the chrome', () => {
    const short = { contentHeight: 656, viewportHeight: 600 };
    expect(run([10, 30], 52, short).hidden).toBe(false);
    expect(run([10, 30], 52, { contentHeight: 657, viewportHeight: 600 }).hidden).toBe(true);
  });

  it('resets at the end of the content and when the size changes', () => {
    const atEnd = run([1300, 1400]);
    expect(atEnd.delta).toBe(0);
    const resized = [list(100), list(110), list(120, { contentHeight: 2400 })].reduce((s, x) => nextHideOnScroll(s, x, 52), INITIAL_HIDE_ON_SCROLL);
    expect(resized).toMatchObject({ hidden: false, delta: 0 });
  });

  it('measures from the end for lists that rest at their end', () => {
    expect(run([1400, 1387], 52, { fromEnd: true }).hidden).toBe(true);
    expect(run([1400, 1388], 52, { fromEnd: true }).hidden).toBe(false);
  });
});

describe('route fade requests', () => {
  const { fadeInNextRoute, setCurtainCovering, takeFadeRequest } = jest.requireActual('./RouteFade') as typeof import('./RouteFade');
  it('is used up by the next route change and suppressed by a covering curtain', () => {
    fadeInNextRoute();
    expect(takeFadeRequest()).toBe(true);
    expect(takeFadeRequest()).toBe(false);
    fadeInNextRoute();
    setCurtainCovering(true);
    expect(takeFadeRequest()).toBe(false);
    fadeInNextRoute();
    expect(takeFadeRequest()).toBe(false);
    setCurtainCovering(false);
  });
});

describe('tab presses', () => {
  const activities: NavbarTabItem = { key: 'n', titleKey: 'k', title: 'Activity', icon: 'folder', href: '/n', resetHref: '/n?tab=all' };
  const library: NavbarTabItem = { key: 'l', titleKey: 'k', title: 'Library', icon: 'folder', href: '/l' };
  it.each([
    ['another tab is replaced', library, '/n/replies', { target: '/l', inside: false, navigate: false }],
    ['a deeper page of the tab goes to its reset address by replace', activities, '/n/replies', { target: '/n?tab=all', inside: true, navigate: false }],
    ['the same page with another query is navigated to', activities, '/n', { target: '/n?tab=all', inside: true, navigate: true }],
    ['the tab root without a reset address is navigated to', library, '/l', { target: '/l', inside: true, navigate: true }],
  ])('%s', (_name, item, pathname, expected) => {
    expect(tabSelectTarget(item, pathname)).toEqual(expected);
  });
});
