export type { WorkSessionScreenProps } from './types';
export { WorkSessionScreen, EDGE_LOAD_THRESHOLD } from './WorkSessionScreen';
export { buildSessionRows, isStepMessage, type SessionRow } from './rows';
