import type { IconName } from '@/components/kit/icons';
import {
  BOOKMARKS_ROUTE,
  COMPOSE_TAB_ROUTE,
  HOME_ROUTE,
  LIBRARY_ROUTE,
  LIVE_ROUTE,
  NOTIFICATIONS_ROUTE,
  SCHEDULED_ROUTE,
  SCHEDULED_TASKS_ROUTE,
  SESSIONS_ROUTE,
} from '@/lib/routes';

export const ENavbarTabVisibility = { Tab: 'tab', Dropdown: 'dropdown', Hidden: 'hidden' } as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ENavbarTabVisibility = (typeof ENavbarTabVisibility)[keyof typeof ENavbarTabVisibility];

export const ETabResetKey = { Notifications: 'n', Bookmarks: 'b', Scheduled: 'scheduled', Sessions: 'sessions' } as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type ETabResetKey = (typeof ETabResetKey)[keyof typeof ETabResetKey];

export const MORE_ITEM_KEY = 'more';
export const SIDEBAR_TAB_GAP = 16;
export const HEADER_HEIGHT = 52;
export const SM_HEADER_HEIGHT = 56;
export const BOTTOM_NAV_HEIGHT = 70;
export const BOTTOM_BAR_BORDER_WIDTH = 1;
export const NAV_LOGO_HEIGHT = 52;

export interface NavbarTabItem {
  key: string;
  titleKey: string;
  title: string;
  icon: IconName;
  href: string;
  resetHref?: string;
  resetKey?: ETabResetKey;
  dropdownOnly?: boolean;
  collapsesToMore?: boolean;
  webOnly?: boolean;
  lgOnly?: boolean;
}

const HOME: NavbarTabItem = { key: 'h', titleKey: 'components.navbar.home', title: 'Home', icon: 'home', href: HOME_ROUTE };
const NEW_LG: NavbarTabItem = { key: 'compose', titleKey: 'components.navbar.new', title: 'New', icon: 'edit', href: HOME_ROUTE, lgOnly: true };
const NEW_SM: NavbarTabItem = { key: 'compose', titleKey: 'components.navbar.new', title: 'New', icon: 'edit', href: COMPOSE_TAB_ROUTE };
const LIBRARY: NavbarTabItem = { key: 'l', titleKey: 'components.navbar.library', title: 'Library', icon: 'folder', href: LIBRARY_ROUTE };
const ACTIVITIES: NavbarTabItem = {
  key: 'n',
  titleKey: 'components.navbar.activities',
  title: 'Activity',
  icon: 'alert',
  href: NOTIFICATIONS_ROUTE,
  resetHref: NOTIFICATIONS_ROUTE,
  resetKey: ETabResetKey.Notifications,
};
const SCHEDULED: NavbarTabItem = {
  key: 'scheduled',
  titleKey: 'scheduledTasks.scheduled',
  title: 'Scheduled',
  icon: 'clock',
  href: SCHEDULED_ROUTE,
  resetHref: SCHEDULED_ROUTE,
  resetKey: ETabResetKey.Scheduled,
};
const SESSIONS: NavbarTabItem = {
  key: 'sessions',
  titleKey: 'components.navbar.sessions',
  title: 'Sessions',
  icon: 'work-session',
  href: SESSIONS_ROUTE,
  resetHref: SESSIONS_ROUTE,
  resetKey: ETabResetKey.Sessions,
};
const BOOKMARKS: NavbarTabItem = {
  key: 'bookmarks',
  titleKey: 'components.navbar.bookmarks',
  title: 'Bookmarks',
  icon: 'bookmark',
  href: BOOKMARKS_ROUTE,
  resetHref: BOOKMARKS_ROUTE,
  resetKey: ETabResetKey.Bookmarks,
  dropdownOnly: true,
};
const LIVE: NavbarTabItem = {
  key: 'live',
  titleKey: 'components.navbar.live',
  title: 'Live calls',
  icon: 'video-recorder',
  href: LIVE_ROUTE,
  webOnly: true,
  dropdownOnly: true,
};

export const NAVBAR_TABS_LG: readonly NavbarTabItem[] = [
  HOME,
  NEW_LG,
  { ...LIBRARY, collapsesToMore: true },
  ACTIVITIES,
  { ...SCHEDULED, collapsesToMore: true },
  { ...SESSIONS, collapsesToMore: true },
  BOOKMARKS,
  LIVE,
];

export const NAVBAR_TABS_SM: readonly NavbarTabItem[] = [
  HOME,
  ACTIVITIES,
  NEW_SM,
  LIBRARY,
  { ...SESSIONS, dropdownOnly: true },
  { ...SCHEDULED, dropdownOnly: true },
  { ...BOOKMARKS, dropdownOnly: true },
];

export const MORE_ITEM: NavbarTabItem = { key: MORE_ITEM_KEY, titleKey: 'components.navbar.more', title: 'More', icon: 'menu', href: '/more' };

// "New" opens the compose view of a new conversation.
export const NEW_CONVERSATION_AVAILABLE = true;

export interface NavbarFlags {
  liveChat: boolean;
  scheduledTasksV2: boolean;
  newConversation: boolean;
}

export interface NavbarLists {
  tabs: NavbarTabItem[];
  dropdown: NavbarTabItem[];
}

const SM_TAB_LIMIT = 4;

/** The items a navigation bar shows as tabs and in its "more" menu, after the feature flags. */
export function getVisibleNavbarItems(small: boolean, flags: NavbarFlags): NavbarLists {
  const source = small ? NAVBAR_TABS_SM : NAVBAR_TABS_LG;
  const items = source
    .filter((item) => item.key !== 'live' || flags.liveChat)
    .filter((item) => item.key !== 'compose' || flags.newConversation)
    .map((item) =>
      item.key === 'scheduled' && flags.scheduledTasksV2
        ? { ...item, titleKey: 'rooms:tasks', title: 'Tasks', icon: 'workflow' as IconName, href: SCHEDULED_TASKS_ROUTE, resetHref: SCHEDULED_TASKS_ROUTE }
        : item,
    );
  const tabs: NavbarTabItem[] = [];
  const dropdown: NavbarTabItem[] = [];
  items.forEach((item, index) => {
    const asTab = !item.dropdownOnly && (!small || index < SM_TAB_LIMIT);
    (asTab ? tabs : dropdown).push(item);
  });
  return { tabs, dropdown };
}

export function tabVisibility(lists: NavbarLists, key: string): ENavbarTabVisibility {
  if (lists.tabs.some((i) => i.key === key)) return ENavbarTabVisibility.Tab;
  if (lists.dropdown.some((i) => i.key === key)) return ENavbarTabVisibility.Dropdown;
  return ENavbarTabVisibility.Hidden;
}

export interface SidebarMeasurements {
  available: number;
  heights: Record<string, number>;
  moreHeight?: number;
}

/** Moves rail items that may collapse behind "more", from the end, until the rail fits its height. */
export function fitSidebarTabs(lists: NavbarLists, measurements?: SidebarMeasurements | null): NavbarLists {
  if (!measurements) return lists;
  const measured = Object.values(measurements.heights);
  const largest = measured.length > 0 ? Math.max(...measured) : 0;
  const heightOf = (key: string) => measurements.heights[key] ?? largest;
  const moreHeight = measurements.moreHeight ?? heightOf(MORE_ITEM_KEY);
  const candidates = lists.tabs.filter((i) => i.collapsesToMore).reverse();

  for (let count = 0; count <= candidates.length; count++) {
    const collapsed = candidates.slice(0, count);
    const remaining = lists.tabs.filter((i) => !collapsed.includes(i));
    const hasMore = lists.dropdown.length > 0 || collapsed.length > 0;
    const heights = remaining.map((i) => heightOf(i.key));
    if (hasMore) heights.push(moreHeight);
    const needed = heights.reduce((a, b) => a + b, 0) + Math.max(0, heights.length - 1) * SIDEBAR_TAB_GAP;
    if (needed <= measurements.available + 0.5 || count === candidates.length) {
      // Collapsed items keep their rail order at the head of the dropdown.
      const head = lists.tabs.filter((i) => collapsed.includes(i));
      return { tabs: remaining, dropdown: [...head, ...lists.dropdown] };
    }
  }
  return lists;
}

/** The tab the navigation highlights for a route's segments. */
export function activeNavbarTab(segments: readonly string[], small: boolean): string {
  const tab = segments[2];
  if (!tab) return small ? 'compose' : 'h';
  if (tab === 'r' || tab === 'd' || tab === 'h') return 'h';
  if (tab === 'b') return 'bookmarks';
  if (tab === 'tasks') return 'scheduled';
  return tab;
}

const resetListeners = new Map<string, Set<() => void>>();

export function emitTabReset(key: string): void {
  for (const l of Array.from(resetListeners.get(key) ?? [])) l();
}

export function subscribeTabReset(key: string, listener: () => void): () => void {
  let set = resetListeners.get(key);
  if (!set) resetListeners.set(key, (set = new Set()));
  set.add(listener);
  return () => set!.delete(listener);
}

/**
 * Where a tab press goes from `pathname` and how: a press inside the tab goes to its reset address when it has one;
 * the route is replaced, except that a target differing from the current page only in its query is navigated to.
 */
export function tabSelectTarget(item: NavbarTabItem, pathname: string): { target: string; inside: boolean; navigate: boolean } {
  const inside = pathname === item.href || pathname.startsWith(`${item.href}/`);
  const target = inside && item.resetHref ? item.resetHref : item.href;
  const [targetPath] = target.split('?');
  return { target, inside, navigate: targetPath === pathname };
}
