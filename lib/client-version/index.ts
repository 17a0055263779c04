export * from './api';
export * from './keys';
export * from './queries';
export * from './rules';
export * from './useClientVersion';
export * from './downloads';
