export * from './api';
export * from './rules';
export * from './useClientVersion';
export * from './downloads';
