import React from 'react';
import { act, render, waitFor } from '@testing-library/react';

import { RealtimeProvider, useRealtime } from './RealtimeProvider';

const mockReportSocketState = jest.fn();
const mockSetConnectionProbe = jest.fn();

jest.mock('@/lib/connectivity', () => ({
  connectivity: { captureConnectivityEvidence: () => ({}), reportApiReached: () => {} },
  reportSocketState: (...args: unknown[]) => mockReportSocketState(...args),
  setConnectionProbe: (...args: unknown[]) => mockSetConnectionProbe(...args),
}));

class FakeSocket {
  static last: FakeSocket | undefined;
  readyState = 0;
  onopen: (() => void) | null = null;
  onmessage = null;
  onclose = null;
  onerror = null;
  constructor() {
    FakeSocket.last = this;
  }
  send() {}
  close() {
    this.readyState = 3;
  }
}

const deps = {
  createSocket: () => new FakeSocket() as unknown as WebSocket,
  getTicket: () => Promise.resolve({ ticket: 't' }),
};

beforeEach(() => {
  mockReportSocketState.mockClear();
  mockSetConnectionProbe.mockClear();
  FakeSocket.last = undefined;
});

test('useRealtime outside a provider throws', () => {
  const Consumer = () => {
    useRealtime();
    return null;
  };
  jest.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => render(<Consumer />)).toThrow('useRealtime must be used within a RealtimeProvider');
  jest.restoreAllMocks();
});

test('with connectivity reporting the provider reports the socket state under its own owner, installs its probe, and clears both on unmount', async () => {
  let status = '';
  const Consumer = () => {
    status = useRealtime().connectionStatus;
    return null;
  };
  const view = render(
    <RealtimeProvider workspaceId="ws-1" reportsConnectivity options={{ deps }}>
      <Consumer />
    </RealtimeProvider>,
  );
  expect(mockReportSocketState).toHaveBeenLastCalledWith({ down: true, slow: false, probing: false }, expect.any(Object));
  const owner = mockReportSocketState.mock.calls[0][1];
  expect(mockSetConnectionProbe).toHaveBeenCalledWith(expect.any(Function), expect.any(Function), owner);

  await waitFor(() => expect(FakeSocket.last).toBeDefined());
  act(() => {
    FakeSocket.last!.readyState = 1;
    FakeSocket.last!.onopen?.();
  });
  expect(status).toBe('connected');
  expect(mockReportSocketState).toHaveBeenLastCalledWith({ down: false, slow: false, probing: false }, owner);

  view.unmount();
  expect(mockReportSocketState).toHaveBeenLastCalledWith(null, owner);
  expect(mockSetConnectionProbe).toHaveBeenLastCalledWith(undefined, undefined, owner);
});

test('without connectivity reporting, or disabled, nothing is reported and a disabled provider never connects', async () => {
  const created = jest.fn(deps.createSocket);
  const getTicket = jest.fn(deps.getTicket);
  const view = render(<RealtimeProvider workspaceId="ws-1" enabled={false} reportsConnectivity options={{ deps: { ...deps, getTicket, createSocket: created } }} />);
  // The plain provider connecting shows that the disabled one had its chance to as well.
  const plain = render(<RealtimeProvider workspaceId="ws-1" options={{ deps }} />);
  await waitFor(() => expect(FakeSocket.last).toBeDefined());
  expect(getTicket).not.toHaveBeenCalled();
  expect(created).not.toHaveBeenCalled();
  view.unmount();
  plain.unmount();
  expect(mockReportSocketState).not.toHaveBeenCalled();
  expect(mockSetConnectionProbe).not.toHaveBeenCalled();
});
