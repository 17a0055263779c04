import { TASKS_ROUTE } from '@/lib/routes';

import type { ChatToast } from './controller';

// Where the chat sends the user: the room routes are the router's own builders.
export { homeRoomRoute, homeTabRoute } from '@/lib/routes';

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
