// Typed bindings over the shell's bridge. Each facility is its own module so callers load it on first use with
// `loadDesktop*`; outside the shell the loaders still resolve, but every call rejects.
export { hasShellBridge } from './bridge';
export type { ShellBridge, ShellEvent, ShellChannel } from './bridge';
export type { UnlistenFn } from './event';
export type { Update, DownloadEvent } from './updater';
export type { DesktopNotificationPayload } from './notification';

export const loadDesktopApp = () => import('./app');
export const loadDesktopEvent = () => import('./event');
export const loadDesktopWindow = () => import('./window');
export const loadDesktopDeepLink = () => import('./deepLink');
export const loadDesktopOpener = () => import('./opener');
export const loadDesktopProcess = () => import('./process');
export const loadDesktopNotification = () => import('./notification');
// The update flow needs both facilities, so they come in one step.
export const loadDesktopUpdater = async () => {
  const [updater, process] = await Promise.all([import('./updater'), import('./process')]);
  return { check: updater.check, relaunch: process.relaunch };
};
export { openUrl } from './opener';
export {
  PASTE_PLAIN_EVENT,
  PASTE_PLAIN_MESSAGE_TYPE,
  guardBackspace,
  insertPlainText,
  trackFrameLoads,
} from './pastePlain';
