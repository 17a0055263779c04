import semver from 'semver';

import { APP_STAGE_SCHEMES } from '@/lib/platform';

// A version text that is not a semantic version never blocks anyone.
export function isVersionBelow(current: string | null | undefined, target: string | null | undefined): boolean {
  if (!current || !target) return false;
  const a = semver.valid(current.trim());
  const b = semver.valid(target.trim());
  if (!a || !b) return false;
  return semver.lt(a, b);
}

// The update links come from an unauthenticated endpoint: only an https page or one of the app's own deep-link
// schemes is ever opened.
export function isAllowedWebLink(link: string | null | undefined): link is string {
  if (!link) return false;
  try {
    return new URL(link).protocol === 'https:';
  } catch {
    return false;
  }
}

export function isAllowedDeepLink(link: string | null | undefined): link is string {
  if (!link) return false;
  try {
    const scheme = new URL(link).protocol.slice(0, -1);
    return (APP_STAGE_SCHEMES as readonly string[]).includes(scheme);
  } catch {
    return false;
  }
}
