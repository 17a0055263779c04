import type { IconName } from './icons/IconContent';

// The toasts on screen live outside React, so services, stores and event handlers can raise them.

export type ToastType = 'error' | 'warning' | 'success' | 'information' | 'accountSwitch';

export interface ToastAction {
  label: string;
  onPress: () => void;
  /** Keep the toast open after the action ran (default: it closes). */
  keepOpen?: boolean;
}

export interface ToastAccount {
  name: string;
  email?: string | null;
  picture?: string | null;
}

export interface ToastOptions {
  type?: ToastType;
  /** First line; for "accountSwitch" the line above the name (default "Logged into"). */
  title?: string;
  message?: string;
  /** Milliseconds on screen; 0 or Infinity keeps it until closed. */
  duration?: number;
  action?: ToastAction;
  /** An icon name, or null for none; by default the type's own icon. */
  icon?: IconName | null;
  /** The account shown by "accountSwitch" toasts. */
  account?: ToastAccount;
  /** Showing a toast with the id of one on screen replaces it in place. */
  id?: string;
}

export interface Toast extends Required<Pick<ToastOptions, 'type' | 'duration'>> {
  id: string;
  title?: string;
  message?: string;
  action?: ToastAction;
  icon?: IconName | null;
  account?: ToastAccount;
  createdAt: number;
}

export const TOAST_DURATION_MS: Record<ToastType, number> = {
  error: 6000,
  warning: 5000,
  success: 4000,
  information: 4000,
  accountSwitch: 4000,
};

/** More than this many on screen drops the oldest. */
export const MAX_VISIBLE_TOASTS = 4;

type Timer = { handle: ReturnType<typeof setTimeout> | null; remaining: number; startedAt: number };

class ToastStore {
  private toasts: Toast[] = [];
  private timers = new Map<string, Timer>();
  private listeners = new Set<() => void>();
  private seq = 0;

  show(options: ToastOptions): string {
    const type = options.type ?? 'information';
    const id = options.id ?? `toast-${++this.seq}`;
    const toast: Toast = {
      id,
      type,
      title: options.title,
      message: options.message,
      duration: options.duration ?? TOAST_DURATION_MS[type],
      action: options.action,
      icon: options.icon,
      account: options.account,
      createdAt: Date.now(),
    };
    const at = this.toasts.findIndex((x) => x.id === id);
    this.clearTimer(id);
    if (at >= 0) {
      this.toasts = this.toasts.map((x, i) => (i === at ? toast : x));
    } else {
      this.toasts = [...this.toasts, toast];
      while (this.toasts.length > MAX_VISIBLE_TOASTS) this.remove(this.toasts[0].id, false);
    }
    this.startTimer(id, toast.duration);
    this.emit();
    return id;
  }

  hide(id?: string): void {
    if (id === undefined) {
      for (const t of this.toasts) this.clearTimer(t.id);
      if (this.toasts.length === 0) return;
      this.toasts = [];
      this.emit();
      return;
    }
    this.remove(id, true);
  }

  /** Stops the clock while the user reads or works with a toast. */
  pause(id: string): void {
    const timer = this.timers.get(id);
    if (!timer || !timer.handle) return;
    clearTimeout(timer.handle);
    timer.handle = null;
    timer.remaining = Math.max(0, timer.remaining - (Date.now() - timer.startedAt));
  }

  resume(id: string): void {
    const timer = this.timers.get(id);
    if (!timer || timer.handle) return;
    this.startTimer(id, timer.remaining);
  }

  list = (): Toast[] => this.toasts;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private remove(id: string, notify: boolean) {
    this.clearTimer(id);
    const next = this.toasts.filter((x) => x.id !== id);
    if (next.length === this.toasts.length) return;
    this.toasts = next;
    if (notify) this.emit();
  }

  private startTimer(id: string, ms: number) {
    if (!(ms > 0) || !Number.isFinite(ms)) return;
    this.timers.set(id, { handle: setTimeout(() => this.remove(id, true), ms), remaining: ms, startedAt: Date.now() });
  }

  private clearTimer(id: string) {
    const timer = this.timers.get(id);
    if (timer?.handle) clearTimeout(timer.handle);
    this.timers.delete(id);
  }

  private emit() {
    for (const l of Array.from(this.listeners)) l();
  }
}

export const toastStore = new ToastStore();

/** Shows a toast and returns its id. */
export function showToast(options: ToastOptions): string {
  return toastStore.show(options);
}

/** Hides one toast, or every toast when no id is given. */
export function hideToast(id?: string): void {
  toastStore.hide(id);
}

export const showErrorToast = (title: string, message?: string, extra?: Omit<ToastOptions, 'type' | 'title' | 'message'>) =>
  showToast({ ...extra, type: 'error', title, message });

export const showSuccessToast = (title: string, message?: string, extra?: Omit<ToastOptions, 'type' | 'title' | 'message'>) =>
  showToast({ ...extra, type: 'success', title, message });

export const showInfoToast = (title: string, message?: string, extra?: Omit<ToastOptions, 'type' | 'title' | 'message'>) =>
  showToast({ ...extra, type: 'information', title, message });

export const showWarningToast = (title: string, message?: string, extra?: Omit<ToastOptions, 'type' | 'title' | 'message'>) =>
  showToast({ ...extra, type: 'warning', title, message });
