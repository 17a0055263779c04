export * from './consent';
export * from './gate';
export * from './loader';
export { useLandingAnalytics } from './useLandingAnalytics';
