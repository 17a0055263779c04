import { useEffect } from 'react';
import { proxy, useSnapshot } from 'valtio';

import { ETabResetKey, subscribeTabReset } from '@/components/navigation/tabs';
import { ENotificationTab } from '@/lib/notifications';

// The activities list's scope and Unread toggle, shared by the side panel and the small-screen list.

/** The scopes that have a control; the other tabs exist as filters only. */
export const ACTIVITY_SCOPES: readonly ENotificationTab[] = [ENotificationTab.All, ENotificationTab.Mention, ENotificationTab.Reply];

export const activitiesFilter = proxy({ scope: ENotificationTab.All as ENotificationTab, unreadOnly: false });

export function setActivitiesScope(scope: ENotificationTab): void {
  activitiesFilter.scope = scope;
}

export function setActivitiesUnreadOnly(unreadOnly: boolean): void {
  activitiesFilter.unreadOnly = unreadOnly;
}

export function resetActivitiesFilter(): void {
  activitiesFilter.scope = ENotificationTab.All;
  activitiesFilter.unreadOnly = false;
}

/** The current filter; the Activities tab's reset signal returns it to All with the toggle off. */
export function useActivitiesFilter() {
  useEffect(() => subscribeTabReset(ETabResetKey.Notifications, resetActivitiesFilter), []);
  return useSnapshot(activitiesFilter);
}
