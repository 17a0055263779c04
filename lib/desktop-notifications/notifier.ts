import { loadDesktopNotification, loadDesktopWindow, type DesktopNotificationPayload } from '@/lib/desktop';
import { encodeNotificationForUrl, type StreamNotification } from '@/lib/notifications';
import { EPlatform, getRunningPlatform, isInDesktopShell } from '@/lib/platform';
import { playNotificationSound } from '@/lib/push';

import {
  CONTEXT_CHANGED,
  DESKTOP_NOTIFICATION_PERMISSION_ERROR,
  DESKTOP_NOTIFICATION_RECENT_MS,
  TEST_NOTIFICATION_TITLE,
} from './constants';
import { getNotificationSettings, type NotificationSettings } from './settings';

/** Who the notification is for, and whether that account, the stream and its connection are still the current ones. */
export interface DesktopNotificationTarget {
  accountId: string | undefined;
  isCurrent: () => boolean;
}

export interface DesktopNotifierDeps {
  inShell: () => boolean;
  isWindowFocused: () => Promise<boolean>;
  getSettings: (accountId: string, assertContext: () => void) => Promise<NotificationSettings>;
  show: (payload: DesktopNotificationPayload) => Promise<boolean>;
  requestPermission: () => Promise<boolean>;
  playSound: () => Promise<boolean>;
  /** Windows toasts make their own sound. */
  isWindows: () => boolean;
  encodeRoute: (record: StreamNotification) => string;
  now: () => number;
}

export function toDesktopNotificationPayload(
  record: StreamNotification,
  encodeRoute: (record: StreamNotification) => string = encodeNotificationForUrl,
): DesktopNotificationPayload {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return { title: text(record.title), body: text(record.message), href: encodeRoute(record) };
}

/** The main window's focus as the shell sees it; the document's focus when the shell cannot say. */
export async function isDesktopWindowFocused(): Promise<boolean> {
  try {
    const { isFocused } = await loadDesktopWindow();
    return (await isFocused()) === true;
  } catch {
    return typeof document !== 'undefined' && document.hasFocus();
  }
}

export const defaultDesktopNotifierDeps: DesktopNotifierDeps = {
  inShell: isInDesktopShell,
  isWindowFocused: isDesktopWindowFocused,
  getSettings: getNotificationSettings,
  show: async (payload) => (await loadDesktopNotification()).showDesktopNotification(payload),
  requestPermission: async () => (await loadDesktopNotification()).requestDesktopNotificationPermission(),
  playSound: () => playNotificationSound(),
  isWindows: () => getRunningPlatform() === EPlatform.Windows,
  encodeRoute: encodeNotificationForUrl,
  now: () => Date.now(),
};

export interface DesktopNotifier {
  showDesktopNotification(record: StreamNotification, target: DesktopNotificationTarget): Promise<void>;
  showDesktopTestNotification(body: string): Promise<void>;
  invokeDesktopNotification(payload: DesktopNotificationPayload, isStillCurrent?: () => boolean): Promise<boolean>;
  requestDesktopNotificationPermission(): Promise<boolean>;
  canShowDesktopNotification(key: string): Promise<boolean>;
}

/** Decides when a stream notification becomes a toast. State (recently shown, in flight) lives as long as the notifier. */
export function createDesktopNotifier(overrides: Partial<DesktopNotifierDeps> = {}): DesktopNotifier {
  const deps: DesktopNotifierDeps = { ...defaultDesktopNotifierDeps, ...overrides };
  const recentlyShown = new Map<string, number>();
  const inFlight = new Set<string>();

  const recordShown = (key: string) => {
    const now = deps.now();
    for (const [shownKey, at] of recentlyShown) {
      if (now - at >= DESKTOP_NOTIFICATION_RECENT_MS) recentlyShown.delete(shownKey);
    }
    recentlyShown.set(key, now);
  };

  const canShowDesktopNotification = async (key: string): Promise<boolean> => {
    if (!deps.inShell()) return false;
    if (await deps.isWindowFocused()) return false;
    const shownAt = recentlyShown.get(key);
    return shownAt === undefined || deps.now() - shownAt >= DESKTOP_NOTIFICATION_RECENT_MS;
  };

  const invokeDesktopNotification = async (payload: DesktopNotificationPayload, isStillCurrent: () => boolean = () => true) => {
    if (!isStillCurrent()) return false;
    return (await deps.show(payload)) === true;
  };

  const chime = async () => {
    if (!deps.isWindows()) await deps.playSound();
  };

  return {
    canShowDesktopNotification,
    invokeDesktopNotification,
    requestDesktopNotificationPermission: async () => (await deps.requestPermission()) === true,

    async showDesktopNotification(record, target) {
      const key = `${target.accountId}:${record.id}`;
      if (inFlight.has(key)) return;
      inFlight.add(key);
      try {
        const accountId = target.accountId;
        if (!record.id || !accountId || !target.isCurrent()) return;
        if (!(await canShowDesktopNotification(key))) return;
        const settings = await deps.getSettings(accountId, () => {
          if (!target.isCurrent()) throw new Error(CONTEXT_CHANGED);
        });
        if (settings?.canNotifyNow !== true) return;
        // The window may have gained the focus while the settings were asked for.
        if (!(await canShowDesktopNotification(key))) return;
        if (!target.isCurrent()) return;
        const shown = await invokeDesktopNotification(toDesktopNotificationPayload(record, deps.encodeRoute), target.isCurrent);
        if (!shown) return;
        recordShown(key);
        if (target.isCurrent()) await chime();
      } catch (error) {
        console.error('[showDesktopNotification]', error);
      } finally {
        inFlight.delete(key);
      }
    },

    async showDesktopTestNotification(body) {
      if (!deps.inShell()) return;
      if (!(await deps.requestPermission())) throw new Error(DESKTOP_NOTIFICATION_PERMISSION_ERROR);
      if (!(await invokeDesktopNotification({ title: TEST_NOTIFICATION_TITLE, body, href: '' }))) {
        throw new Error(DESKTOP_NOTIFICATION_PERMISSION_ERROR);
      }
      await chime();
    },
  };
}

// The page's one notifier: a reload starts it afresh.
let pageNotifier: DesktopNotifier | undefined;
const notifier = () => (pageNotifier ??= createDesktopNotifier());

export const showDesktopNotification = (record: StreamNotification, target: DesktopNotificationTarget) =>
  notifier().showDesktopNotification(record, target);
export const showDesktopTestNotification = (body: string) => notifier().showDesktopTestNotification(body);
export const invokeDesktopNotification = (payload: DesktopNotificationPayload, isStillCurrent?: () => boolean) =>
  notifier().invokeDesktopNotification(payload, isStillCurrent);
export const requestDesktopNotificationPermission = () => notifier().requestDesktopNotificationPermission();
