export {
  createInvalidatingRefresher,
  getReadStateRefresher,
  setReadStateRefresher,
  type ReadStateRefresher,
  type RefresherOf,
  type UnreadDropRule,
} from './refresher';
export { READ_STATE_CHANGED, readStateStreamHandlers } from './realtime';
export { STREAM_HANDLERS } from './streamHandlers';
export { READ_STATE_MUTATION_KEY, readStateWriteInFlight } from './inFlight';
