export { extractUserMentions, type UserMention } from './extract';
export * from './triggers';
export * from './keywords';
export * from './suggestions';
export * from './queries';
export * from './userMentions';
export * from './connectors';
