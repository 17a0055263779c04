import type { ModelCatalogScopeKind } from './api';

export const ModelQueryKeys = {
  all: ['room', 'modelCatalog'] as const,
  catalog: (accountId: string, kind: ModelCatalogScopeKind, id: string) => ['room', 'modelCatalog', accountId, kind, id] as const,
};
