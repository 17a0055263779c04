import { getActiveAccountId } from '@/lib/accounts';
import { apiFetch, versionedPath } from '@/lib/api';

import { SETTINGS_ACCOUNT_CHANGED } from './constants';

const SETTINGS_PATH = '/api/users/me/notification-settings';

export interface NotificationSettings {
  canNotifyNow?: unknown;
  [key: string]: unknown;
}

/**
 * The user's notification settings, never cached: `canNotifyNow` changes with the user's schedule. The answer
 * counts only for the account it was asked for and while the caller's own check holds.
 */
export function getNotificationSettings(accountId: string, assertContext?: () => void): Promise<NotificationSettings> {
  return apiFetch<NotificationSettings>(versionedPath(SETTINGS_PATH), {
    assertContext: () => {
      if (getActiveAccountId() !== accountId) throw new Error(SETTINGS_ACCOUNT_CHANGED);
      assertContext?.();
    },
  });
}
