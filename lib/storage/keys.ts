// Key names of everything the client keeps in browser storage.

export const AUTH0_SESSION_ACCOUNT_ID = 'auth0SessionAccountId';
export const CURRENT_USER = 'currentUser';
export const SESSION_CURRENT_USER = 'session_currentUser';
export const FEATURE_FLAGS = 'featureFlags';
export const ACTIVE_WORKSPACE_ID = 'activeWorkspaceId';
export const DRAFTS = 'drafts';
export const RICH_TEXT_POC_DRAFTS = 'richTextPocDrafts';
export const LAST_OPENED_ROOM = 'lastOpenedRoom';
export const HOME_FILTERS = 'homeFilters';
export const COLOR_MODE = 'colorMode';
export const ENTER_KEY_BEHAVIOR = 'enterKeyBehavior';
export const RICH_COMPOSER_PREFERENCE = 'richComposerPreference';
export const RICH_FORMATTING_PREFERENCE = 'richFormattingPreference';
export const COMPACT_MODE = 'compactMode';
export const LEFT_SIDE_PANEL_WIDTH = 'leftSidePanelWidth';
export const RECENT_SEARCHES = 'recentSearches';
export const EMOJI_HISTORY = 'emojiHistory';
export const DESKTOP_NOTIFICATION_PERMISSION_PROMPTED = 'desktopNotificationPermissionPrompted';
export const WELCOME_CONFETTI_PENDING = 'welcomeConfettiPending';

export const LANGUAGE = 'language';
export const WORK_SESSION_READING_POSITIONS = 'workSessionReadingPositions';
export const ENCRYPTION_KEY = 'encryptionKey';
export const ACTIVE_ACCOUNT_TOKEN_PREFIX = 'activeAccountToken_';
export const ACTIVE_ACCOUNT_ID = 'activeAccountId';
export const SESSION_ACTIVE_ACCOUNT_ID = 'session_activeAccountId';
export const MULTI_ACCOUNTS = 'multiAccounts';
export const ACCOUNT_SWITCH_TOAST = 'ACCOUNT_SWITCH_TOAST';
export const ADD_ACCOUNT_IN_PROGRESS_KEY = 'ADD_ACCOUNT_IN_PROGRESS';
export const JUST_LOGGED_IN_KEY = 'JUST_LOGGED_IN';
export const COOKIE_SESSION_PRESENT = 'cookieSessionPresent';
export const COOKIE_LOGOUT_PREFIX = 'cookieAuthLogout:';
export const PENDING_NOTIFICATION_ROUTE = 'pendingNotificationRoute';
export const AUTH_TELEMETRY_EXPECTED_SESSION = 'authTelemetryExpectedSession';
// The service's identity provider, per API origin: IDENTITY_PROVIDER_PREFIX + origin.
export const IDENTITY_PROVIDER_PREFIX = 'identityProvider:';
export const UPDATE_POPUP_DISMISSED_VERSION = 'update-popup-dismissed-version';
export const HEARTBEAT_LAST_AT_PREFIX = 'heartbeat:lastAt:';

// Cookie sign-in across tabs.
export const COOKIE_LOGIN_RESERVATION = 'cookieAuthLoginReservation';
export const COOKIE_LOGIN_OWNER = 'cookieAuthLoginOwner';
export const COOKIE_LOGIN_PENDING = 'cookieAuthLoginPending';
export const COOKIE_PREVIOUS_ACCOUNT = 'cookieAuthPreviousAccount';
export const COOKIE_AUTH_MIGRATION = 'browserCookieAuthMigration';
export const LEGACY_AUTH = 'browserLegacyAuth';

// The Auth0 SDK's own cache ("@@auth0spajs@@::..."; the user entry's key holds "@@user@@"), and each account's
// encrypted copy of it.
export const AUTH0_SDK_PREFIX = '@@auth0spajs@@';
export const AUTH0_SDK_USER_MARK = '@@user@@';
export const AUTH0_SDK_SNAPSHOT_PREFIX = '@@corvessa_sdk_session@@::';

// Per tab.
export const AUTH_ERROR_RETURN_ROUTE = 'corvessa.authErrorReturnRoute';
export const DESKTOP_BROWSER_HANDOFF = 'corvessa.desktop-browser-handoff';
export const INVITE_REDEMPTION_ATTEMPTED_PREFIX = 'invite-redemption-attempted:';
export const ROUTE_CHUNK_RELOADED_PREFIX = 'routeChunkReloaded:';
// A scheduled-task create in flight, per user and dialog ("{userId}:" + prefix + key), until it settles.
export const SCHEDULED_TASK_CREATE_PREFIX = 'scheduled-task-create:v1:';

// The query cache, in IndexedDB since; its copy in local storage is removed.
export const QUERY_CACHE = 'corvessa-rq-cache';
export const WS_OUTBOX_PREFIX = 'corvessa-ws-outbox-';

// Keys of older builds, removed at start: the exact key and the suffixes of per-user ones.
export const RETIRED_DRAFT_STORAGE_PURGED = 'retiredDraftStoragePurgedV1';
export const RETIRED_USER_KEY_SUFFIXES: readonly string[] = [':draftRecovery', ':draftGenerationFences', ':devConfigs'];

// Per-user items that must survive neither a reload nor a second tab.
export const MEMORY_ITEM_NAMES: readonly string[] = [RICH_TEXT_POC_DRAFTS, WORK_SESSION_READING_POSITIONS];
