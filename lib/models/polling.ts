import { areCreditsEnforced } from './credits';
import type { ModelCatalog } from './types';

// How often a live catalog is asked for again. Permissions or credits that are still being worked out are asked
// for quickly for a moment; enforced credits until their period ends.

export const MODEL_CATALOG_STALE_MS = 180000;
export const MODEL_CATALOG_WATCHED_STALE_MS = 60000;
export const MODEL_CATALOG_POLL_MS = 60000;
export const MODEL_CATALOG_PENDING_POLL_MS = 1000;
export const MODEL_CATALOG_PENDING_WINDOW_MS = 3000;
export const MODEL_CATALOG_CREDIT_POLL_MAX_MS = 30000;

/** Permissions or credits the service could not settle yet. */
export function isCatalogPending(catalog: ModelCatalog | null | undefined): boolean {
  const permissions = catalog?.selectionPermissions;
  return (
    permissions?.modelReason === 'temporarily_unavailable' ||
    permissions?.thinkingReason === 'temporarily_unavailable' ||
    catalog?.creditAccess?.reason === 'evidence_unavailable'
  );
}

export function modelCatalogStaleTime(catalog: ModelCatalog | null | undefined, isSession: boolean): number {
  return isSession || catalog?.selectionPermissions ? MODEL_CATALOG_WATCHED_STALE_MS : MODEL_CATALOG_STALE_MS;
}

/**
 * The next poll in ms, or false for none. `pendingSince` is when the catalog was first seen pending (null when
 * it is not), `now` the current time.
 */
export function modelCatalogPollInterval(
  catalog: ModelCatalog | null | undefined,
  isSession: boolean,
  pendingSince: number | null,
  now: number,
): number | false {
  const enforced = areCreditsEnforced(catalog);
  if (!catalog?.selectionPermissions && !enforced) return isSession ? MODEL_CATALOG_POLL_MS : false;
  if (pendingSince !== null && isCatalogPending(catalog) && now - pendingSince < MODEL_CATALOG_PENDING_WINDOW_MS) return MODEL_CATALOG_PENDING_POLL_MS;
  if (!enforced) return MODEL_CATALOG_POLL_MS;
  const end = catalog?.creditAccess?.creditPeriodEnd ? Date.parse(catalog.creditAccess.creditPeriodEnd) : NaN;
  const left = end - now;
  if (!Number.isFinite(left) || left <= 0) return MODEL_CATALOG_CREDIT_POLL_MAX_MS;
  return Math.min(left, MODEL_CATALOG_CREDIT_POLL_MAX_MS);
}
