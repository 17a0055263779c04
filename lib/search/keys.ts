import { stableFilterKey } from './filters';
import type { SearchContext, SearchFilters } from './types';

/** The workspace a context's results depend on; chats (other than discovery) and artifacts span workspaces. */
export function searchWorkspaceFor(context: SearchContext, filters: SearchFilters | undefined, activeWorkspaceId: string | null | undefined): string | null {
  switch (context) {
    case 'messages':
      return activeWorkspaceId ?? null;
    case 'chats':
      return filters?.chats?.scope === 'DISCOVER' ? (activeWorkspaceId ?? null) : null;
    case 'people':
      return filters?.people?.scope === 'ALL_WORKSPACES' ? null : (activeWorkspaceId ?? null);
    case 'artifacts':
      return null;
  }
}

export const SearchQueryKeys = {
  all: ['search'] as const,
  context: (context: SearchContext, workspaceId: string | null | undefined, query: string, filters: SearchFilters | undefined, limit: number) =>
    ['search', context, workspaceId || 'none', query, stableFilterKey(filters?.[context]), limit] as const,
};
