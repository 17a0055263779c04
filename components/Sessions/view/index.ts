export type { WorkSessionScreenProps } from './types';
