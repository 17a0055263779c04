import { proxy, ref } from 'valtio';
import { subscribeKey } from 'valtio/utils';

import { ENV } from '@/lib/config';
import { IDENTITY_PROVIDER_PREFIX, getSharedItem, setSharedItem } from '@/lib/storage';

import { fetchClientVersion, type ClientVersionFetcher } from './clientVersion';

// Which identity provider is in force, as the service decides at run time. Every change of provider or client id
// moves the generation on; sign-in, token and upsert steps started under an older generation drop their result.

export type IdentityProvider = 'auth0' | 'workos';

export interface IdentityConfiguration {
  provider: IdentityProvider;
  workosClientId?: string;
}

export const AUTH0_CONFIGURATION: IdentityConfiguration = Object.freeze({ provider: 'auth0' });
export const READ_TIMEOUT_MS = 5000;
const WORKOS_CLIENT_ID = /^client_[A-Za-z0-9]+$/;

export function isValidIdentityConfiguration(value: unknown): value is IdentityConfiguration {
  if (typeof value !== 'object' || value === null) return false;
  const { provider, workosClientId } = value as { provider?: unknown; workosClientId?: unknown };
  if (provider === 'auth0') return true;
  return provider === 'workos' && typeof workosClientId === 'string' && WORKOS_CLIENT_ID.test(workosClientId);
}

/** Whether sign-in can start with this configuration: Auth0 needs its tenant and client id to be set. */
export function isUsableIdentityConfiguration(config: IdentityConfiguration): boolean {
  if (!isValidIdentityConfiguration(config)) return false;
  return config.provider === 'workos' || (ENV.auth0Domain !== '' && ENV.auth0ClientId !== '');
}

function normalise(config: IdentityConfiguration): IdentityConfiguration {
  return config.provider === 'workos' ? { provider: 'workos', workosClientId: config.workosClientId } : { provider: 'auth0' };
}

export function sameIdentityProvider(a: IdentityConfiguration, b: IdentityConfiguration): boolean {
  if (a.provider !== b.provider) return false;
  return a.provider !== 'workos' || a.workosClientId === b.workosClientId;
}

let current: IdentityConfiguration = AUTH0_CONFIGURATION;
let initialized = false;
let generation = 0;

// What the login page shows: a configuration in force that cannot sign anybody in.
export const identitySignIn = proxy({ unusable: false });

export function getIdentityConfiguration(): IdentityConfiguration {
  return current;
}

export function hasIdentityConfiguration(): boolean {
  return initialized;
}

export function identityGeneration(): number {
  return generation;
}

export function invalidateIdentitySession(): void {
  generation += 1;
}

export function setIdentityConfiguration(config: IdentityConfiguration): void {
  const next = normalise(config);
  if (!sameIdentityProvider(current, next)) generation += 1;
  current = next;
  initialized = true;
  identitySignIn.unusable = !isUsableIdentityConfiguration(next);
}

function trimSlash(url: string): string {
  return url.endsWith('/') ? url.slice(0, -1) : url;
}

export function workosApiOrigin(): string {
  return trimSlash(ENV.workosApiUrl);
}

export function identityIssuer(config: IdentityConfiguration = current): string {
  if (config.provider === 'workos') return `${workosApiOrigin()}/user_management/${config.workosClientId ?? ''}`;
  return `https://${ENV.auth0Domain}/`;
}

export function identityStorageKey(): string {
  return IDENTITY_PROVIDER_PREFIX + (ENV.apiUrl || ENV.appUrl);
}

export function cachedIdentityConfiguration(): IdentityConfiguration | undefined {
  let stored: unknown;
  try {
    stored = getSharedItem(identityStorageKey());
  } catch {
    return undefined;
  }
  return isValidIdentityConfiguration(stored) ? normalise(stored) : undefined;
}

export function storedIdentityConfiguration(): IdentityConfiguration {
  return cachedIdentityConfiguration() ?? AUTH0_CONFIGURATION;
}

let fetcher: ClientVersionFetcher = fetchClientVersion;
let inFlight: Promise<IdentityConfiguration> | undefined;

export function setClientVersionFetcherForTests(next: ClientVersionFetcher | undefined): void {
  fetcher = next ?? fetchClientVersion;
  inFlight = undefined;
}

async function readOnce(): Promise<IdentityConfiguration> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), READ_TIMEOUT_MS);
  try {
    const reply = await fetcher({ signal: controller.signal });
    const config = {
      provider: (reply?.authProvider ?? 'auth0') as IdentityProvider,
      workosClientId: reply?.workosClientId,
    };
    if (!isValidIdentityConfiguration(config)) throw new Error('Invalid authentication configuration');
    return normalise(config);
  } catch {
    return storedIdentityConfiguration();
  } finally {
    clearTimeout(timer);
  }
}

// Never rejects: a failure, a time-out or an invalid answer gives the stored configuration.
export function readIdentityConfiguration(): Promise<IdentityConfiguration> {
  if (inFlight) return inFlight;
  const run = readOnce();
  inFlight = run;
  run.finally(() => {
    if (inFlight === run) inFlight = undefined;
  });
  return run;
}

export function commitIdentityConfiguration(config: IdentityConfiguration): void {
  setSharedItem(identityStorageKey(), normalise(config));
  setIdentityConfiguration(config);
}

// The newest configuration the service named that differs from the one in force; the switch remounts for it.
// Each finding is a fresh object, so finding the same provider twice is heard twice.
let announcement = proxy<{ found: IdentityConfiguration | null }>({ found: null });

export function subscribeIdentityConfiguration(listener: (config: IdentityConfiguration) => void): () => void {
  return subscribeKey(announcement, 'found', (found) => found && listener(found), true);
}

// Every sign-in start asks first; on false the switch remounts the right provider and the start is dropped.
// Without a usable configuration nothing is started: a provider page without its tenant or client id is no page.
export async function ensureIdentityProviderCurrent(): Promise<boolean> {
  const fresh = await readIdentityConfiguration();
  if (!isUsableIdentityConfiguration(fresh)) return false;
  if (sameIdentityProvider(fresh, current)) return true;
  announcement.found = ref({ ...fresh });
  return false;
}

export function resetIdentityConfigurationForTests(): void {
  current = AUTH0_CONFIGURATION;
  initialized = false;
  generation = 0;
  identitySignIn.unusable = false;
  inFlight = undefined;
  announcement = proxy<{ found: IdentityConfiguration | null }>({ found: null });
}
