import { showChatToast } from '@/lib/chat';

// lib/ cannot reach the toast kit: the bookmark toasts go the chat's way, which the app already shows; a test or
// another screen may install its own.

export interface BookmarkToast {
  type: 'success' | 'error';
  title: string;
}

let toaster: (toast: BookmarkToast) => void = (toast) => showChatToast({ type: toast.type, title: toast.title, message: '' });

export function setBookmarkToaster(next: ((toast: BookmarkToast) => void) | null): void {
  toaster = next ?? ((toast) => showChatToast({ type: toast.type, title: toast.title, message: '' }));
}

export function notifyBookmark(toast: BookmarkToast): void {
  toaster(toast);
}
