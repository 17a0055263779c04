// Test clients of the service's cookie sign-in, as a browser would use it.
export const XHR = { 'Content-Type': 'application/json', 'X-Requested-With': 'corvessa' };

export type CookieJarCall = (path: string, init?: RequestInit) => Promise<Response>;

// One browser: fetches under `baseUrl` without following redirects, keeping the session cookie between calls.
export function cookieJarFetch(baseUrl: string): CookieJarCall {
  let cookie = '';
  return async (path, init = {}) => {
    const res = await fetch(`${baseUrl}${path}`, {
      redirect: 'manual',
      ...init,
      headers: { ...(init.headers as Record<string, string>), ...(cookie ? { Cookie: cookie } : {}) },
    });
    const set = res.headers.get('set-cookie');
    if (set) cookie = set.split(';')[0];
    return res;
  };
}

// Signs a person in and returns an access token.
export async function signInForAccessToken(baseUrl: string, email: string): Promise<string> {
  const call = cookieJarFetch(baseUrl);
  const login = await call('/api/v1/auth/login', { method: 'POST', headers: XHR, body: JSON.stringify({ return_to: '/h' }) });
  const { authorization_url: authUrl } = await login.json();
  const form = new URLSearchParams({ state: new URL(authUrl).searchParams.get('state')!, email });
  const done = await call('/auth/sign-in', { method: 'POST', body: form, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  const sessionId = new URL(done.headers.get('location')!, baseUrl).searchParams.get('session_id')!;
  const refresh = await call('/api/v1/auth/refresh', { method: 'POST', headers: { ...XHR, 'X-Active-Session': sessionId }, body: '{}' });
  return (await refresh.json()).access_token as string;
}
