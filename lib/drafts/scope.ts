// Draft scopes: one per room ("<roomId>:root") or thread ("<roomId>:<threadRootId>"); a landing composer without a
// room yet keeps its draft under ":landing:<kind>" until the room exists.

export const ROOT_SCOPE_PART = 'root';
const LANDING_PREFIX = ':landing:';

export function getDraftScopeKey(roomId: string, threadRootId?: string | null): string {
  return `${roomId}:${threadRootId || ROOT_SCOPE_PART}`;
}

export function getPendingLandingDraftScope(kind: string): string {
  return `${LANDING_PREFIX}${kind}`;
}

export function isPendingLandingScope(scope: string): boolean {
  return scope.startsWith(LANDING_PREFIX);
}

/** The room and thread of a scope key; null for a landing scope or a key of another form. */
export function parseDraftScopeKey(scope: string): { roomId: string; threadRootId: string | null } | null {
  if (isPendingLandingScope(scope)) return null;
  const colon = scope.lastIndexOf(':');
  if (colon <= 0 || colon === scope.length - 1) return null;
  const rest = scope.slice(colon + 1);
  return { roomId: scope.slice(0, colon), threadRootId: rest === ROOT_SCOPE_PART ? null : rest };
}
