import {
  ACTIVE_WORKSPACE_ID,
  AUTH0_SESSION_ACCOUNT_ID,
  COLOR_MODE,
  COMPACT_MODE,
  CURRENT_USER,
  DESKTOP_NOTIFICATION_PERMISSION_PROMPTED,
  DRAFTS,
  EMOJI_HISTORY,
  ENTER_KEY_BEHAVIOR,
  FEATURE_FLAGS,
  HOME_FILTERS,
  LAST_OPENED_ROOM,
  LEFT_SIDE_PANEL_WIDTH,
  RECENT_SEARCHES,
  RICH_COMPOSER_PREFERENCE,
  RICH_FORMATTING_PREFERENCE,
  RICH_TEXT_POC_DRAFTS,
  SESSION_CURRENT_USER,
  WELCOME_CONFETTI_PENDING,
} from './keys';
import { createSessionStore, createStore, createUserStore } from './stores';

// The stores of the key table; feature modules give them their value types where they read them.
export const Auth0SessionAccountStore = createStore<string>(AUTH0_SESSION_ACCOUNT_ID, { clearOnLogout: true });
export const UserStore = createSessionStore<Record<string, unknown> & { id: string }>(CURRENT_USER, SESSION_CURRENT_USER, {
  clearOnLogout: true,
});
export const FeatureFlagsStore = createUserStore<Record<string, unknown>>(FEATURE_FLAGS);
export const ActiveWorkspaceIdStore = createUserStore<string>(ACTIVE_WORKSPACE_ID, { clearOnLogout: true });
export const DraftsStore = createUserStore<Record<string, unknown>>(DRAFTS, { clearOnLogout: true });
export const RichTextPocDraftsStore = createUserStore<Record<string, unknown>>(RICH_TEXT_POC_DRAFTS, {
  clearOnLogout: true,
  retainUserScopeInMemory: true,
});
export const LastOpenedRoomStore = createUserStore<unknown>(LAST_OPENED_ROOM);
export const HomeFiltersStore = createUserStore<Record<string, unknown>>(HOME_FILTERS);
export const ColorModeStore = createUserStore<string>(COLOR_MODE);
export const EnterKeyBehaviorStore = createUserStore<string>(ENTER_KEY_BEHAVIOR);
export const RichComposerPreferenceStore = createUserStore<unknown>(RICH_COMPOSER_PREFERENCE);
export const RichFormattingPreferenceStore = createUserStore<unknown>(RICH_FORMATTING_PREFERENCE);
export const CompactModeStore = createUserStore<boolean>(COMPACT_MODE);
export const LeftSidePanelWidthStore = createUserStore<number>(LEFT_SIDE_PANEL_WIDTH);
export const RecentSearchesStore = createUserStore<unknown[]>(RECENT_SEARCHES);
export const EmojiHistoryStore = createUserStore<unknown[]>(EMOJI_HISTORY);
export const DesktopNotificationPermissionPromptedStore = createStore<boolean>(DESKTOP_NOTIFICATION_PERMISSION_PROMPTED);
export const WelcomeConfettiPendingStore = createUserStore<boolean>(WELCOME_CONFETTI_PENDING);
