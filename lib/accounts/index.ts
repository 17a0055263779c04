export * from './types';
export * from './store';
export * from './accountInfo';
export * from './requests';
export * from './switchToast';
export * from './telemetry';
export { useAuthTelemetry } from './useAuthTelemetry';
export * from './api';
export * from './keys';
