// The flags are the account's in one workspace.
export const FeatureFlagQueryKeys = {
  all: ['featureFlags'] as const,
  flags: (accountId: string, workspaceId: string) => ['featureFlags', accountId, workspaceId] as const,
};

export const featureFlagChoiceMutationKey = (accountId: string) => ['featureFlagChoice', accountId] as const;
