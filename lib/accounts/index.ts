export * from './types';
export * from './store';
export * from './accountInfo';
export * from './requests';
