import { showChatToast } from '@/lib/chat';

// lib/ cannot reach the toast kit: the scheduled-task toasts go the chat's way unless a screen installs the kit's.

export interface ScheduledTaskToast {
  type: 'success' | 'error' | 'warning' | 'information';
  title: string;
  message?: string;
  action?: { label: string; onPress: () => void };
}

const viaChat = (toast: ScheduledTaskToast) =>
  showChatToast({ type: toast.type === 'information' ? 'success' : toast.type, title: toast.title, message: toast.message ?? '', action: toast.action });

let toaster: (toast: ScheduledTaskToast) => void = viaChat;

export function setScheduledTaskToaster(next: ((toast: ScheduledTaskToast) => void) | null): void {
  toaster = next ?? viaChat;
}

export function notifyScheduledTask(toast: ScheduledTaskToast): void {
  toaster(toast);
}
