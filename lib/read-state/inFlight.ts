import type { QueryClient } from '@tanstack/react-query';

// Every read-state write runs under this mutation key, so readers can tell whether one is still running.
export const READ_STATE_MUTATION_KEY = ['readState'] as const;

export function readStateWriteInFlight(queryClient: QueryClient): boolean {
  return queryClient.isMutating({ mutationKey: READ_STATE_MUTATION_KEY }) > 0;
}
