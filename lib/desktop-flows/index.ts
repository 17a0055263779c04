// The desktop shell's sign-in, link and paste flows, built on the bridge bindings of lib/desktop.
export {
  cancelDesktopLogin,
  desktopLoginState,
  isDesktopLoginPending,
  openDesktopBrowserLogin,
  setDesktopLoginBindingsForTests,
  subscribeToDesktopLogin,
} from './browserLogin';
export {
  DESKTOP_BROWSER_HANDOFF_KEY,
  fragmentParams,
  readDesktopBrowserHandoff,
  type DesktopBrowserHandoffResult,
} from './browserHandoff';
export { useDeepLinkHandler } from './useDeepLinkHandler';
export { useDesktopBackspaceNavigationGuard, useDesktopPastePlainBridge } from './usePastePlain';
export { useDesktopUpdate, DESKTOP_UPDATE_CHECK_INTERVAL_MS, type DesktopUpdateState } from './useDesktopUpdate';
