import { isDataGone } from '@/components/Layout/LoadingErrorWrapper';

// When the activities list asks for its next page.

export interface PagingState {
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  isFetchNextPageError: boolean;
  /** The list is fetching (a refetch of its pages) right now. */
  isFetching: boolean;
  error: unknown;
}

/** "fetch" now, "hold" until the list is idle again, or nothing. */
export function endReachedAction(state: PagingState): 'fetch' | 'hold' | 'none' {
  if (!state.hasNextPage || state.isFetchingNextPage || state.isFetchNextPageError || isDataGone(state.error)) return 'none';
  return state.isFetching ? 'hold' : 'fetch';
}

/** The identity a held request belongs to: user, workspace, tab and read filter. */
export function listIdentity(userId: string | undefined, workspaceId: string | undefined, tab: string, unreadOnly: boolean): string {
  return [userId ?? '', workspaceId ?? '', tab, unreadOnly ? 'unread' : 'all'].join(':');
}
