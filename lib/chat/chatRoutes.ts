import { HOME_ROUTE, TASKS_ROUTE } from '@/lib/routes';

import type { ChatToast } from './controller';

// Where the chat sends the user, built as route objects so ids travel as route parameters, never as path text.

export function homeRoomRoute(channelId: string, tab = 'home') {
  return { pathname: `${HOME_ROUTE}/[roomId]` as const, params: { roomId: channelId, tab } };
}

export function homeTabRoute(tab: string) {
  return { pathname: HOME_ROUTE, params: { tab } };
}

export const TASKS_TAB_ROUTE = TASKS_ROUTE;

// lib/ cannot reach the toast kit: the app installs how chat toasts are shown.
let toaster: ((toast: ChatToast) => void) | undefined;

export function setChatToaster(next: ((toast: ChatToast) => void) | undefined): void {
  toaster = next;
}

export function showChatToast(toast: ChatToast): void {
  if (toaster) toaster(toast);
  else console.warn('[chat]', toast.title, toast.message);
}
