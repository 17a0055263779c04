import { SIGNED_IN_EMAIL } from '../chat/seed';
import { startLocalService, type LocalService } from '../server';

import { chatClient, type ChatClient } from './chatClient';
import { signInForAccessToken } from './signIn';

// One service per test file, reset before every test and signed in afresh, so no test sees another's state.

export interface LocalServiceFixture {
  readonly service: LocalService;
  readonly url: string;
  /** The access token of the person signed in for the current test. */
  readonly token: string;
  /** A chat client for that person; it always carries the current token. */
  readonly client: ChatClient;
  /** A chat client for another person, signed in now. */
  as(email: string): Promise<ChatClient>;
  /** Resets the service and signs in again, as before every test. */
  reset(): Promise<void>;
}

export interface FixtureOptions {
  email?: string;
  /** Runs after each reset, before signing in. */
  afterReset?: (url: string) => Promise<unknown>;
}

export function localServiceFixture({ email = SIGNED_IN_EMAIL, afterReset }: FixtureOptions = {}): LocalServiceFixture {
  let service: LocalService | undefined;
  let token: string | undefined;
  const running = () => {
    if (!service) throw new Error('the local service is not running outside a test');
    return service;
  };
  const current = () => {
    if (token === undefined) throw new Error('no one is signed in outside a test');
    return chatClient(running().url, token);
  };
  const fixture: LocalServiceFixture = {
    get service() {
      return running();
    },
    get url() {
      return running().url;
    },
    get token() {
      if (token === undefined) throw new Error('no one is signed in outside a test');
      return token;
    },
    client: {
      get: (path, headers) => current().get(path, headers),
      post: (path, body) => current().post(path, body),
      put: (path, body) => current().put(path, body),
      patch: (path, body) => current().patch(path, body),
      delete: (path) => current().delete(path),
    },
    as: async (other) => chatClient(fixture.url, await signInForAccessToken(fixture.url, other)),
    reset: async () => {
      await fetch(`${fixture.url}/__local/reset`, { method: 'POST' });
      await afterReset?.(fixture.url);
      token = await signInForAccessToken(fixture.url, email);
    },
  };
  beforeAll(async () => {
    service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
  });
  afterAll(() => running().close());
  beforeEach(() => fixture.reset());
  return fixture;
}
