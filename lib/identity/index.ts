// The identity layer's public surface. The sign-in providers themselves are components/Identity (IdentitySwitch).
export * from './config';
export { activateIdentityConfiguration } from './activate';
export { accountIdFor, getAccountIdFromUser, subjectOfAccountId, type IdentityUser } from './accountId';
export * from './AuthContext';
export { safeReturnTo } from './returnTo';
export { usesCookieAuth, inDesktopShell } from './usesCookieAuth';
export { isTokenExpired, readToken, removeToken, storeToken, tokenStorageKey, type TokenRecord } from './tokenStore';
export {
  clearAuth0Cache,
  discardSDKSession,
  removeAllSDKSnapshots,
  removeSDKSnapshot,
  restoreSDKSession,
  saveSDKSession,
  swapSDKSession,
  withSDKSession,
} from './auth0Session';
export { getWorkOSToken, removeWorkOSSession, clearWorkOSCredentials, WorkOSExchangeError } from './workos';
export { postInitAuth, canServeOfflineWithCachedSession, type AccountRestriction, type ServiceUser } from './postInitAuth';
export { consumeLoginReplay, markLoginReplay, REPLAY_WINDOW_MS } from './loginReplay';
export { isAddAccountInProgress, isJustLoggedIn, setAddAccountInProgress, setJustLoggedIn } from './flags';
export { setDesktopBrowserLoginOpener, DesktopLoginCancelledError, desktopAuthCallbackUri } from './desktopLogin';
export { setRouteReplacer } from './navigation';
export { checkSiteReachable, type CookieAccount } from './cookie/api';
export { CookieAuthError, CookieCoordinationError, isTerminalCookieError, isTransientAuthError } from './cookie/errors';
export { getCookieAccounts, getCookieToken, isCookieLoggedOut, logoutCookieAccount, updateCookieProfile } from './cookie/coordination';
