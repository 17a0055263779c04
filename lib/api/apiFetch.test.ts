import { apiFetch } from './apiFetch';
import { setConnectivitySource, type ConnectivityStatus } from './connectivity-port';
import { FetchError, serverRejectionReason } from './errors';
import {
  forceRefreshToken,
  resetApiHandlersForTests,
  setAccountStateHandler,
  setForceRefreshTokenHandler,
  setLogoutHandler,
  setTokenGetter,
} from './handlers';

jest.mock('@/lib/config', () => ({
  ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' },
}));

interface Reply {
  status?: number;
  body?: string;
  json?: unknown;
}

function reply({ status = 200, body, json }: Reply = {}) {
  const text = body ?? (json === undefined ? '' : JSON.stringify(json));
  return {
    status,
    ok: status >= 200 && status <= 299,
    text: async () => text,
    arrayBuffer: async () => Uint8Array.from(text, (c) => c.charCodeAt(0)).buffer,
  };
}

let fetchMock: jest.Mock;
const connectivity = {
  status: 'online' as ConnectivityStatus,
  recheck: jest.fn(),
  reportResponse: jest.fn(),
  reportSlowRequest: jest.fn(),
};

beforeEach(() => {
  fetchMock = jest.fn(async () => reply({ json: {} }));
  (globalThis as { fetch: unknown }).fetch = fetchMock;
  connectivity.status = 'online';
  connectivity.recheck.mockClear();
  connectivity.reportResponse.mockClear();
  connectivity.reportSlowRequest.mockClear();
  setConnectivitySource({
    getConnectivity: () => connectivity.status,
    recheckConnection: connectivity.recheck,
    reportResponse: connectivity.reportResponse,
    reportSlowRequest: connectivity.reportSlowRequest,
    captureConnectivityEvidence: () => 'evidence',
  });
  resetApiHandlersForTests();
  jest.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  jest.useRealTimers();
  jest.restoreAllMocks();
});

const sent = (call = 0) => {
  const [url, init] = fetchMock.mock.calls[call] as [string, RequestInit & { headers: Record<string, string> }];
  return { url, init, headers: init.headers };
};

describe('write refusal', () => {
  test.each<[string, ConnectivityStatus, Record<string, unknown>, string | null]>([
    ['PUT offline is refused', 'offline', { method: 'PUT' }, "You're offline. Try again when you're back online."],
    ['POST poor is refused', 'poor', { method: 'post' }, 'Your connection is slow. Try again when it improves.'],
    ['PUT poor with sendWhenPoor goes out', 'poor', { method: 'PUT', sendWhenPoor: true }, null],
    ['PUT offline with sendWhenPoor is still refused', 'offline', { method: 'PUT', sendWhenPoor: true }, "You're offline. Try again when you're back online."],
    ['POST marked readOnly goes out offline', 'offline', { method: 'POST', readOnly: true }, null],
    ['GET goes out offline', 'offline', {}, null],
    ['HEAD goes out offline', 'offline', { method: 'HEAD' }, null],
  ])('%s', async (_name, status, options, refusal) => {
    connectivity.status = status;
    const result = apiFetch('/api/v1/things', options);
    if (refusal === null) {
      await expect(result).resolves.toEqual((options as { method?: string }).method === 'HEAD' ? undefined : {});
      expect(fetchMock).toHaveBeenCalledTimes(1);
      return;
    }
    await expect(result).rejects.toMatchObject({
      name: 'FetchError',
      message: refusal,
      statusCode: undefined,
      isNetworkError: true,
      code: 'connectivity_refused',
    });
    expect(fetchMock).not.toHaveBeenCalled();
    expect(connectivity.recheck).toHaveBeenCalledTimes(status === 'poor' ? 1 : 0);
  });

  test('a caller that aborted before the check gets the cancellation, not the refusal', async () => {
    connectivity.status = 'offline';
    const controller = new AbortController();
    controller.abort();
    await expect(apiFetch('/api/v1/x', { method: 'PUT', signal: controller.signal })).rejects.toMatchObject({
      name: 'AbortError',
      message: 'Request cancelled',
    });
  });
});

describe('one attempt', () => {
  test('headers in order, caller headers last; JSON body converted to snake_case; credentials included', async () => {
    setTokenGetter(async () => 'tok');
    await apiFetch('/api/v1/rooms', {
      method: 'POST',
      body: { roomName: 'a', '0b2f3c4d-1111-4a2b-8c3d-123456789abc': { isOpen: true } },
      headers: { 'Content-Type': 'text/plain' },
      cache: 'no-store',
    });
    const { url, init, headers } = sent();
    expect(url).toBe('http://api.test/api/v1/rooms');
    expect(headers).toEqual({
      'Content-Type': 'text/plain',
      Accept: 'application/json',
      Authorization: 'Bearer tok',
      'X-Agent-Progress-Version': '1',
    });
    expect(init.credentials).toBe('include');
    expect(init.cache).toBe('no-store');
    expect(JSON.parse(init.body as string)).toEqual({
      room_name: 'a',
      '0b2f3c4d-1111-4a2b-8c3d-123456789abc': { is_open: true },
    });
  });

  test('form data keeps the page-chosen content type and is sent unchanged', async () => {
    const form = new FormData();
    form.append('file', 'x');
    await apiFetch('/api/v1/upload', { method: 'POST', body: form });
    expect(sent().headers['Content-Type']).toBeUndefined();
    expect(sent().headers.Accept).toBeUndefined();
    expect(sent().init.body).toBe(form);
  });

  test('reply keys become camelCase except UUID keys and reactions values', async () => {
    const uuid = 'A0B2F3C4-1111-4A2B-8C3D-123456789ABC';
    fetchMock.mockResolvedValueOnce(
      reply({
        json: {
          room_list: [{ last_message: 1, reactions: { thumbs_up: ['user_one'] } }],
          rooms_by_id: { [uuid]: { unread_count: 2 } },
          opt_in: { keep_me: 1 },
        },
      }),
    );
    const data = await apiFetch('/api/v1/x', { opaqueResponseKeys: new Set(['opt_in']) });
    expect(data).toEqual({
      roomList: [{ lastMessage: 1, reactions: { thumbs_up: ['user_one'] } }],
      roomsById: { [uuid]: { unreadCount: 2 } },
      optIn: { keep_me: 1 },
    });
  });

  test.each([
    ['204 to a DELETE resolves to nothing', 'DELETE', reply({ status: 204 })],
    ['HEAD 200 resolves to nothing', 'HEAD', reply({ status: 200, body: 'ignored' })],
  ])('%s', async (_name, method, response) => {
    fetchMock.mockResolvedValueOnce(response);
    const transform = jest.fn(() => 'done');
    await expect(apiFetch('/api/v1/x', { method }, transform)).resolves.toBe('done');
    expect(transform).toHaveBeenCalledWith(undefined);
  });

  test.each<[string, Reply, string, Record<string, unknown>]>([
    ['empty 200', { status: 200, body: '' }, 'GET', { message: 'Invalid JSON response: Unexpected end of JSON input', statusCode: 200, isNetworkError: false }],
    ['500 HTML page', { status: 500, body: '<html>' }, 'GET', { statusCode: 500, isNetworkError: false }],
    ['422 with detail and code', { status: 422, json: { detail: ' Name taken ', code: 'NAME_TAKEN', extra_info: 1 } }, 'POST', { message: ' Name taken ', statusCode: 422, code: 'NAME_TAKEN', body: { detail: ' Name taken ', code: 'NAME_TAKEN', extraInfo: 1 } }],
    ['error wins over detail', { status: 400, json: { error: 'Bad', detail: 'worse' } }, 'GET', { message: 'Bad' }],
    ['empty body fields give the status text', { status: 409, json: { error: '', detail: '' } }, 'GET', { message: 'HTTP 409', statusCode: 409 }],
    ['HEAD failure reads no body', { status: 404, json: { error: 'nope' } }, 'HEAD', { message: 'HTTP 404', statusCode: 404, code: undefined }],
  ])('%s', async (_name, response, method, expected) => {
    fetchMock.mockResolvedValueOnce(reply(response));
    const error = await apiFetch('/api/v1/x', { method }).catch((e) => e);
    expect(error).toBeInstanceOf(FetchError);
    expect(error).toMatchObject(expected);
    if (_name === '500 HTML page') expect(error.message).toMatch(/^Invalid JSON response: /);
  });

  test('serverRejectionReason gives the trimmed words for 422, nothing for 429 or network errors', async () => {
    const body = { detail: ' Name taken ', code: 'NAME_TAKEN' };
    fetchMock.mockResolvedValueOnce(reply({ status: 422, json: body }));
    expect(serverRejectionReason(await apiFetch('/api/v1/x').catch((e) => e))).toBe('Name taken');
    fetchMock.mockResolvedValueOnce(reply({ status: 429, json: body }));
    expect(serverRejectionReason(await apiFetch('/api/v1/x').catch((e) => e))).toBeUndefined();
    expect(serverRejectionReason(new FetchError('x', { isNetworkError: true, statusCode: 400 }))).toBeUndefined();
  });

  test.each([
    ['type error', new TypeError('Failed to fetch'), { message: 'Failed to fetch', isNetworkError: true }],
    ['plain error mentioning fetch', new Error('fetch broke'), { message: 'fetch broke', isNetworkError: true }],
    ['error without message', new Error(''), { message: 'Network request failed', isNetworkError: false }],
  ])('network failure: %s', async (_name, thrown, expected) => {
    fetchMock.mockRejectedValueOnce(thrown);
    const error = await apiFetch('/api/v1/x').catch((e) => e);
    expect(error).toBeInstanceOf(FetchError);
    expect(error).toMatchObject({ ...expected, statusCode: undefined });
  });

  test('assertContext and beforeRequest errors pass through unchanged', async () => {
    const gone = new Error('owner gone');
    let calls = 0;
    const assertContext = () => {
      calls += 1;
      if (calls > 2) throw gone;
    };
    await expect(apiFetch('/api/v1/x', { assertContext })).rejects.toBe(gone);
    const before = new Error('not ready');
    await expect(apiFetch('/api/v1/x', { beforeRequest: () => Promise.reject(before) })).rejects.toBe(before);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  test('connectivity is told each reply with its evidence and the whole call', async () => {
    const onResponseStatus = jest.fn();
    await apiFetch('/api/v1/x', { onResponseStatus });
    expect(onResponseStatus).toHaveBeenCalledWith(200);
    expect(connectivity.reportResponse).toHaveBeenCalledTimes(2);
    expect(connectivity.reportResponse.mock.calls[0][1]).toBe('evidence');
    expect(connectivity.reportResponse.mock.calls[1]).toHaveLength(1);
  });
});

describe('tokens only reach the service API', () => {
  test.each([
    ['foreign absolute URL', 'https://elsewhere.test/api/v1/x'],
    ['same host, not under /api/', '/static/x.json'],
    ['same path on another port', 'http://api.test:8443/api/v1/x'],
  ])('%s gets no token and no credentials', async (_name, target) => {
    setTokenGetter(async () => 'secret-token');
    await apiFetch(target);
    expect(sent().headers.Authorization).toBeUndefined();
    expect(sent().init.credentials).toBe('omit');
  });
});

describe('sign-out triggers and retries', () => {
  test.each([
    ['Please log in again.', 'api_token_rejected', 'Session expired'],
    ['Signature has expired', 'api_token_expired', 'Signature expired'],
  ])('a reply saying %j signs out with %s', async (text, reason, warning) => {
    const logout = jest.fn(async () => {});
    setLogoutHandler(logout);
    fetchMock.mockResolvedValueOnce(reply({ status: 401, json: { detail: `Token bad. ${text}` } }));
    const error = await apiFetch('/api/v1/x').catch((e) => e);
    expect(error).toMatchObject({ statusCode: 401 });
    expect(logout).toHaveBeenCalledWith({ reason, source: 'api_response', initiator: 'system', error });
    expect(console.warn).toHaveBeenCalledWith(warning);
  });

  test('a GET answered 401 rejects at once without refresh', async () => {
    const refresh = jest.fn(async () => 'new');
    setForceRefreshTokenHandler(refresh);
    fetchMock.mockResolvedValue(reply({ status: 401, json: { detail: 'Unauthorized' } }));
    await expect(apiFetch('/api/v1/x')).rejects.toMatchObject({ statusCode: 401 });
    expect(refresh).not.toHaveBeenCalled();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  test('a HEAD answered 401 twice refreshes once, retries with the new token, then signs out', async () => {
    const logout = jest.fn(async () => {});
    setLogoutHandler(logout);
    setTokenGetter(async () => 'old');
    setForceRefreshTokenHandler(async () => 'fresh');
    fetchMock.mockResolvedValue(reply({ status: 401 }));
    const error = await apiFetch('/api/v1/x', { method: 'HEAD' }).catch((e) => e);
    expect(error).toMatchObject({ message: 'HTTP 401', statusCode: 401 });
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(sent(1).headers.Authorization).toBe('Bearer fresh');
    expect(logout).toHaveBeenCalledTimes(1);
    expect(logout).toHaveBeenCalledWith(expect.objectContaining({ reason: 'api_token_rejected', error }));
  });

  test('a HEAD 401 without a refreshed token rejects with the first error and keeps the session', async () => {
    const logout = jest.fn();
    setLogoutHandler(logout);
    fetchMock.mockResolvedValue(reply({ status: 401 }));
    await expect(apiFetch('/api/v1/x', { method: 'HEAD' })).rejects.toMatchObject({ statusCode: 401 });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(logout).not.toHaveBeenCalled();
  });

  test('two concurrent EMAIL_CLAIM_MISSING failures share one refresh and each retries once', async () => {
    let resolveRefresh!: (token: string) => void;
    const refresh = jest.fn(() => new Promise<string>((resolve) => (resolveRefresh = resolve)));
    setForceRefreshTokenHandler(refresh);
    fetchMock.mockImplementation(async (_url: string, init: { headers: Record<string, string> }) =>
      init.headers.Authorization === 'Bearer fresh'
        ? reply({ json: { ok: true } })
        : reply({ status: 403, json: { error: 'no email', code: 'EMAIL_CLAIM_MISSING' } }),
    );
    const both = Promise.all([apiFetch('/api/v1/a'), apiFetch('/api/v1/b')]);
    await new Promise((r) => setTimeout(r, 0));
    await new Promise((r) => setTimeout(r, 0));
    resolveRefresh('fresh');
    await expect(both).resolves.toEqual([{ ok: true }, { ok: true }]);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledTimes(4);
    expect(console.warn).toHaveBeenCalledWith('EMAIL_CLAIM_MISSING — refreshing token and retrying');
  });

  test('forceRefreshToken without a handler resolves to null', async () => {
    await expect(forceRefreshToken()).resolves.toBeNull();
  });

  test('403 for the current account calls the account-state handler, unless the caller set its own token', async () => {
    const onAccountState = jest.fn();
    setAccountStateHandler(onAccountState);
    const body = { error: 'Account suspended', data: { account_subject: 'current' } };
    fetchMock.mockResolvedValue(reply({ status: 403, json: body }));
    const error = await apiFetch('/api/v1/x').catch((e) => e);
    expect(onAccountState).toHaveBeenCalledWith(error);
    onAccountState.mockClear();
    await apiFetch('/api/v1/x', { headers: { authorization: 'Bearer other' } }).catch(() => {});
    expect(onAccountState).not.toHaveBeenCalled();
  });
});

describe('time-out and cancellation', () => {
  test('the time-out covers the token wait', async () => {
    jest.useFakeTimers();
    setTokenGetter(() => new Promise<string>(() => {}));
    const result = apiFetch('/api/v1/x').catch((e) => e);
    await jest.advanceTimersByTimeAsync(30000);
    const error = await result;
    expect(error).toBeInstanceOf(FetchError);
    expect(error).toMatchObject({ message: 'Request timeout after 30000ms', isNetworkError: true, statusCode: undefined });
    expect(fetchMock).not.toHaveBeenCalled();
    // reported at 10 s and 20 s; at 30 s the request is over
    expect(connectivity.reportSlowRequest).toHaveBeenCalledTimes(2);
  });

  test('a custom time-out is named in the message', async () => {
    jest.useFakeTimers();
    fetchMock.mockImplementation((_url: string, init: RequestInit) => new Promise((_resolve, reject) => {
      init.signal!.addEventListener('abort', () => reject(Object.assign(new Error('aborted'), { name: 'AbortError' })));
    }));
    const result = apiFetch('/api/v1/x', { timeout: 500 }).catch((e) => e);
    await jest.advanceTimersByTimeAsync(500);
    expect(await result).toMatchObject({ message: 'Request timeout after 500ms' });
  });

  test('the caller aborting a pending request rejects with the cancellation error', async () => {
    fetchMock.mockImplementation(() => new Promise(() => {}));
    const controller = new AbortController();
    const result = apiFetch('/api/v1/x', { signal: controller.signal }).catch((e) => e);
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    const error = await result;
    expect(error).not.toBeInstanceOf(FetchError);
    expect(error).toMatchObject({ name: 'AbortError', message: 'Request cancelled' });
  });
});
