// Every presence query is the signed-in account's: its id is part of each key.
export const presenceKeys = {
  me: (accountId: string | null | undefined) => ['user-state', 'me', accountId ?? ''] as const,
  presence: (accountId: string | null | undefined, userIds: string[]) => ['user-state', 'presence', accountId ?? '', userIds] as const,
  displayed: (accountId: string | null | undefined, userIds: string[]) => ['user-status', 'displayed', accountId ?? '', userIds] as const,
};
