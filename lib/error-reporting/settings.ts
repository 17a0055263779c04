import Constants from 'expo-constants';

import type { EnvConfig } from '@/lib/config';

// What the SDK is started with, read from the runtime configuration.

export type ReportingSettings = Pick<EnvConfig, 'sentryDsn' | 'sentryTracesSampleRate' | 'appStage' | 'apiUrl'>;

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * Trace headers go to the service's API origin and nowhere else. The SDK matches plain strings anywhere in a URL,
 * so the origin is anchored at the start and must end there.
 */
export function tracePropagationTargetsFor(apiUrl: string): RegExp[] {
  if (!apiUrl) return [];
  let origin: string;
  try {
    origin = new URL(apiUrl).origin;
  } catch {
    return [];
  }
  if (!origin || origin === 'null') return [];
  return [new RegExp(`^${escapeRegExp(origin)}(?:[/?#]|$)`, 'i')];
}

/** The app version, with "+" and the native build number when the build has one. */
export function releaseName(): string | undefined {
  const config = Constants.expoConfig;
  const version = config?.version;
  if (!version) return undefined;
  const build = config?.ios?.buildNumber ?? (config?.android?.versionCode !== undefined ? String(config.android.versionCode) : undefined);
  return build ? `${version}+${build}` : version;
}

// Time to initial display is measured everywhere except inside the Expo Go development client.
export function measuresTimeToInitialDisplay(): boolean {
  return Constants.executionEnvironment !== 'storeClient';
}
