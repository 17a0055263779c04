// Features the service switches on per user and workspace. A flag is on only when the service says so.

export enum EFeatureFlag {
  EnableLiveChat = 'live_chat',
  EnableDebugUI = 'debug_ui',
  EnableUsage = 'usage',
  EnablePlugins = 'plugins',
  EnableRemoteMachines = 'remote_machines',
  EnableWorkspaceImport = 'workspace_import',
  EnableScheduledTasksV2 = 'scheduled_tasks_v2',
  EnableProtectedChannels = 'protected_channels',
}

export const FEATURE_FLAG_TITLES: Record<EFeatureFlag, string> = {
  [EFeatureFlag.EnableLiveChat]: 'Enable Live',
  [EFeatureFlag.EnableDebugUI]: 'Enable Debug UI',
  [EFeatureFlag.EnableUsage]: 'Enable internal usage',
  [EFeatureFlag.EnablePlugins]: 'Plugins',
  [EFeatureFlag.EnableRemoteMachines]: 'Remote machines',
  [EFeatureFlag.EnableWorkspaceImport]: 'Workspace import',
  [EFeatureFlag.EnableScheduledTasksV2]: 'Scheduled tasks redesign',
  [EFeatureFlag.EnableProtectedChannels]: 'Protected channels',
};

export function featureFlagTitle(key: string): string | undefined {
  return (FEATURE_FLAG_TITLES as Record<string, string>)[key];
}

export interface FeatureFlagOptIn {
  choice: boolean | null;
  description: string;
}

export interface FeatureFlagsRecord {
  isInternal: boolean;
  // Keyed by the wire keys: these maps are taken unconverted.
  flags: Record<string, unknown>;
  optIn: Record<string, FeatureFlagOptIn>;
}

export const FEATURE_FLAGS_REFETCH_MS = 300000;
export const WORKSPACE_NOT_READY = 'Feature flag workspace is not ready';
export const ACCOUNT_CHANGED = 'Feature flag account changed';

// Preview entries the dialog never offers.
export const HIDDEN_PREVIEW_ENTRIES: ReadonlySet<string> = new Set(['push_schedule', 'custom_mcp']);
