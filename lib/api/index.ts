export { apiFetch, DEFAULT_TIMEOUT_MS, type ApiFetchOptions } from './apiFetch';
export {
  FetchError,
  CONNECTIVITY_REFUSED,
  createCancellationError,
  isAbortError,
  isConnectivityRefusal,
  isFetchError,
  serverRejectionReason,
  type FetchErrorInit,
} from './errors';
export {
  API_LOGOUT_REQUESTS,
  accountStateHandler,
  forceRefreshToken,
  getAccessToken,
  logoutHandler,
  setAccountStateHandler,
  setForceRefreshTokenHandler,
  setLogoutHandler,
  setTokenGetter,
  type AccountStateHandler,
  type ApiLogoutRequest,
  type ForceRefreshTokenHandler,
  type LogoutHandler,
  type TokenGetter,
} from './handlers';
export { isPrimitive, keysToCamelCase, keysToSnakeCase, type CamelCaseOptions } from './keys';
export { downloadApiFile, fetchWithApiToken, saveBlob, NON_API_ORIGIN_MESSAGE, type CredentialedFetchOptions } from './credentialedFetch';
export { apiBaseUrl, isAppApiUrl, resolveApiUrl, resolveAvatarUri, versionedPath, versionedWsPath } from './paths';
export { combineAbortSignals, waitForRequest, type CombinedSignal } from './signals';
export {
  getConnectivitySource,
  setConnectivitySource,
  SLOW_REQUEST_MS,
  type ConnectivitySource,
  type ConnectivityStatus,
} from './connectivity-port';
export { stringifyQuery, withQuery, type QueryParams, type QueryValue } from './queryString';
