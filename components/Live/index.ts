export { LiveSessionHost } from './LiveSessionHost';
export { LiveCallsScreen } from './LiveCallsScreen';
export { LiveRoomScreen } from './LiveRoomScreen';
