// Loaded into a page of the local service's origin by the identity browser tests: the cookie sign-in functions
// of lib/identity, on the page's real storage, cookies and Web Locks.
import { getAccessToken } from '@/lib/api';
import { getStoredAccounts } from '@/lib/accounts';
import {
  type CookieAccount,
  initializeCookieSession,
  startCookieLogin,
  startCookieSession,
  type CookieLoginOptions,
  cookieAccountId,
  getCookieToken,
  listCookieAccounts,
  logoutCookieAccount,
  markerKeys,
  setIdentityConfiguration,
} from '@/lib/identity';

setIdentityConfiguration({ provider: 'workos', workosClientId: 'client_local' });

const handlers = {
  isStopped: () => false,
  onAccountRemoved: () => undefined,
  logout: () => undefined,
  onAccountState: () => undefined,
};

const describeError = (error: unknown) => (error instanceof Error ? error.message : error === undefined ? undefined : String(error));

(window as unknown as { __identity: unknown }).__identity = {
  startLogin: (options: CookieLoginOptions) => startCookieLogin(options, (url) => window.location.assign(url)),
  async start() {
    const result = await startCookieSession({
      location: window.location,
      replaceUrl: (url) => window.history.replaceState(null, '', url),
      reload: () => undefined,
    });
    return { ...result, error: describeError(result.error), accountId: result.account ? cookieAccountId(result.account) : undefined };
  },
  async init(account: CookieAccount) {
    const outcome = await initializeCookieSession(account, handlers);
    return { kind: outcome.kind };
  },
  token: async () => (getAccessToken ? await getAccessToken() : null),
  cookieToken: (accountId: string) => getCookieToken(accountId),
  logout: (accountId: string) => logoutCookieAccount(accountId),
  list: () => listCookieAccounts(),
  markers: () => markerKeys(),
  storedAccounts: () => getStoredAccounts(),
};
