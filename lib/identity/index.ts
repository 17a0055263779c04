// The identity layer's public surface. The sign-in providers themselves are components/Identity (IdentitySwitch).
export * from './config';
export { activateIdentityConfiguration } from './activate';
export { startIdentityConfigurationRetry, useIdentitySignInConfigured, nextRetryDelay, CONFIG_RETRY_FIRST_MS, CONFIG_RETRY_MAX_MS } from './configRetry';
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
export { openDesktopBrowserLogin, desktopBrowserRedirectUri } from './desktopLogin';
export { RESTRICTION_CODES, accountStateOf } from './postInitAuth';
export { resetFlagsForTests } from './flags';
export { createAuth0TokenGetter, baseAuthorizationParams, startAuth0Login, type Auth0Client } from './auth0';
export { snapshotKey, AUTH0_SDK_PREFIX } from './auth0Session';
export { cleanUpForeignIssuers } from './issuerCleanup';
export {
  LEGACY_AUTH_KEY,
  MIGRATION_KEY,
  resetCookieStateForTests,
  cancelCookieLogin,
  cookieAccountId,
  listCookieAccounts,
  PREVIOUS_ACCOUNT_KEY,
  retryCookieLogouts,
  watchCookieLogin,
  type ReservationView,
  SESSION_STARTED_EVENT,
  markerKeys,
} from './cookie/coordination';
export { timeMarker } from './encoding';
export { reloadAt, replaceRoute, setPageLoader } from './navigation';
export { decryptText, encryptText, resetTokenStoreForTests } from './tokenStore';
export {
  resetCookieSessionForTests,
  initializeCookieSession,
  removeCookieAccount,
  startCookieLogin,
  startCookieSession,
  type CookieLoginOptions,
  type CookieStart,
} from './cookie/session';
export { COORDINATION_MESSAGES } from './cookie/errors';
export { tabGet, tabSet } from './tabStorage';
export { resetWorkOSForTests, loginWorkOS, workosSessionGeneration, type WorkOSLoginProvider } from './workos';
export * from './operations';
export { OTHER_ACCOUNT_UNREAD_INTERVAL_MS, useOtherAccountUnreadCounts } from './otherAccountQueries';
export { routeWithoutAuthParams, authErrorReturnRoute, rememberAuthErrorReturnRoute } from './errorRoute';
