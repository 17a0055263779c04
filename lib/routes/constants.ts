// Every screen builds its links from these.

export const HOME_ROUTE = '/h';
export const COMPOSE_ROUTE = '/';
export const COMPOSE_TAB_ROUTE = '/compose';
export const THREADS_ROUTE = '/r';
export const DMS_ROUTE = '/d';
export const LIVE_ROUTE = '/live';
export const NOTIFICATIONS_ROUTE = '/n';
export const DRAFT_ENTRY_SLUG = '/n/draft';
export const DRAFTS_ROUTE = '/n/drafts';
export const ALL_REPLIES_ROUTE = '/n/replies';
export const SENT_ROUTE = '/o';
export const TASKS_ROUTE = '/t';
export const SCHEDULED_ROUTE = '/scheduled';
export const SCHEDULED_TASKS_ROUTE = '/tasks';
export const SESSIONS_ROUTE = '/sessions';
export const BOOKMARKS_ROUTE = '/b';
export const LIBRARY_ROUTE = '/l';
export const SHARE_SLUG = '/s';
export const PROFILE_ROUTE = '/profile';
export const SETTINGS_ROUTE = '/settings';
export const SETTINGS_ACCOUNT_ROUTE = '/settings/account';
export const SETTINGS_PREFERENCES_ROUTE = '/settings/preferences';
export const SETTINGS_PEOPLE_ROUTE = '/settings/people';
export const SETTINGS_CONNECTORS_ROUTE = '/settings/connectors';
export const SETTINGS_PLUGINS_ROUTE = '/settings/plugins';
export const SETTINGS_WORKSPACE_ROUTE = '/settings/workspace';
export const SETTINGS_WEBHOOKS_ROUTE = '/settings/webhooks';
export const SETTINGS_EMOJIS_ROUTE = '/settings/emojis';
export const SETTINGS_USAGE_ROUTE = '/settings/usage';
export const SETTINGS_BILLING_ROUTE = '/settings/billing';
export const SETTINGS_IMPORT_ROUTE = '/settings/import';
export const SETTINGS_IMPORT_SLACK_ROUTE = '/settings/import/slack';
export const SETTINGS_IMPORT_MICROSOFT_TEAMS_ROUTE = '/settings/import/microsoft-teams';

export const LOGIN_ROUTE = '/login';
export const NOT_FOUND_HOME_ROUTE = '/';

// The tabs of the main application, in their order; the first is the start tab.
export const TAB_NAMES = [
  'h',
  'compose',
  'r',
  'd',
  'n',
  't',
  'scheduled',
  'tasks',
  'sessions',
  'o',
  'q',
  'l',
  'b',
  'live',
  'settings',
  'more',
] as const;
export type TabName = (typeof TAB_NAMES)[number];
