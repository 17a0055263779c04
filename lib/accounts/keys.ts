export const AccountQueryKeys = {
  otherUnreadCounts: (accountIds: string[]) => ['accounts', 'otherUnreadCounts', [...accountIds].sort()] as const,
};
