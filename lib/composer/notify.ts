import { showChatToast } from '@/lib/chat';

// lib/ cannot reach the toast kit: the app may install how the composer tells the user; by default its toasts
// go the chat's way, which the app already shows.

export interface ComposerToast {
  type: 'error' | 'warning';
  title: string;
  message: string;
}

export interface ComposerNotifier {
  toast(toast: ComposerToast): void;
  /** A modal alert with one OK; shown as an error toast where no alert is installed. */
  alert(title: string, message: string): void;
}

const viaChat: ComposerNotifier = {
  toast: (toast) => showChatToast({ type: toast.type, title: toast.title, message: toast.message }),
  alert: (title, message) => showChatToast({ type: 'error', title, message }),
};

let notifier: ComposerNotifier = viaChat;

export function setComposerNotifier(next: ComposerNotifier | null): void {
  notifier = next ?? viaChat;
}

export function notifyComposer(): ComposerNotifier {
  return notifier;
}
