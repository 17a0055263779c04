export * from './types';
export * from './keys';
export { featureFlagsQuery } from './queries';
export { storeSavedFlags } from './cache';
export { getFeatureFlags, saveFeatureFlagChoice } from './api';
export {
  ServerFeatureFlagContext,
  ServerFeatureFlagProvider,
  useServerFeatureFlagContext,
  type ServerFeatureFlagContextValue,
  type ServerFeatureFlagProviderProps,
} from './ServerFeatureFlagProvider';
export * from './hooks';
