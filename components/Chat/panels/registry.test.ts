import { AVAILABLE_ROOM_PANELS } from '../header/roomActionItems';

import { getRoomPanel } from './registry';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'http://app.test' } }));

// The room actions offer a panel only when the host can show it.
test('every panel the room actions offer is registered with the host', () => {
  expect(AVAILABLE_ROOM_PANELS.filter((panel) => !getRoomPanel(panel))).toEqual([]);
});
