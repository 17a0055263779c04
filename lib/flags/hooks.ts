import { useServerFeatureFlagContext } from './ServerFeatureFlagProvider';
import { EFeatureFlag } from './types';

export function useIsFeatureFlagEnabled(flag: EFeatureFlag): { isEnabled: boolean; isLoaded: boolean } {
  const { data, isLoaded } = useServerFeatureFlagContext();
  return { isEnabled: data?.flags?.[flag] === true, isLoaded };
}

export const useIsInternalUser = () => useServerFeatureFlagContext().data?.isInternal === true;
export const useFeatureFlagsLoaded = () => useServerFeatureFlagContext().isLoaded;

export const useEnableLiveChat = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableLiveChat).isEnabled;
export const useEnableDebugUI = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableDebugUI).isEnabled;
export const useEnableInternalUsage = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableUsage).isEnabled;
export const useEnableRemoteMachines = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableRemoteMachines).isEnabled;
export const useEnableWorkspaceImport = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableWorkspaceImport).isEnabled;
export const useEnableScheduledTasksV2 = () => useIsFeatureFlagEnabled(EFeatureFlag.EnableScheduledTasksV2).isEnabled;

export function useEnablePlugins(): boolean {
  const isEnabled = useIsFeatureFlagEnabled(EFeatureFlag.EnablePlugins).isEnabled;
  return useIsInternalUser() && isEnabled;
}

// Settled: loaded, failed or paused; screens that must not flash the old form wait for it.
export function useScheduledTasksV2Status(): { isEnabled: boolean; isSettled: boolean } {
  const { data, isLoaded, error, isPaused } = useServerFeatureFlagContext();
  return { isEnabled: data?.flags?.[EFeatureFlag.EnableScheduledTasksV2] === true, isSettled: isLoaded || !!error || isPaused };
}

export function useEnableProtectedChannels(): boolean {
  const { data, isLoaded, error, isPaused } = useServerFeatureFlagContext();
  return isLoaded && !error && !isPaused && data?.flags?.[EFeatureFlag.EnableProtectedChannels] === true;
}
