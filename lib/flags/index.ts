export * from './types';
export { getFeatureFlags, saveFeatureFlagChoice } from './api';
export {
  ServerFeatureFlagContext,
  ServerFeatureFlagProvider,
  useServerFeatureFlagContext,
  type ServerFeatureFlagContextValue,
  type ServerFeatureFlagProviderProps,
} from './ServerFeatureFlagProvider';
export * from './hooks';
