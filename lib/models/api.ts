import { apiFetch, versionedPath, withQuery } from '@/lib/api';

import { RENDERABLE_REASONING_LEVELS, type ModelCatalog } from './types';

export interface ModelCatalogScope {
  workspaceId?: string | null;
  channelId?: string | null;
  sessionId?: string | null;
}

export type ModelCatalogScopeKind = 'session' | 'channel' | 'workspace';

/** The narrowest scope given: a session, else a room, else a workspace. */
export function modelCatalogScope(scope: ModelCatalogScope): { kind: ModelCatalogScopeKind; id: string } | null {
  if (scope.sessionId) return { kind: 'session', id: scope.sessionId };
  if (scope.channelId) return { kind: 'channel', id: scope.channelId };
  if (scope.workspaceId) return { kind: 'workspace', id: scope.workspaceId };
  return null;
}

/** The catalogue for the narrowest scope given; the others are not sent. Every renderable level is asked for. */
export function getModelCatalog(scope: ModelCatalogScope = {}, signal?: AbortSignal): Promise<ModelCatalog | null> {
  const narrowest = modelCatalogScope(scope);
  const path = withQuery(versionedPath('/api/models/catalog'), {
    reasoning_level: RENDERABLE_REASONING_LEVELS,
    workspace_id: narrowest?.kind === 'workspace' ? narrowest.id : undefined,
    channel_id: narrowest?.kind === 'channel' ? narrowest.id : undefined,
    session_id: narrowest?.kind === 'session' ? narrowest.id : undefined,
  });
  // Alias keys are model ids: they stay as sent.
  return apiFetch<{ modelCatalog?: ModelCatalog | null }, ModelCatalog | null>(path, { signal, opaqueResponseKeys: ['aliases'] }, (reply) => reply?.modelCatalog ?? null);
}
