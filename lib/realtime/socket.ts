import { apiFetch, versionedPath, versionedWsPath } from '@/lib/api';
import { ENV } from '@/lib/config';

export interface RealtimeTicket {
  ticket: string;
}

export function getRealtimeTicket({ workspaceId }: { workspaceId: string }): Promise<RealtimeTicket> {
  return apiFetch<RealtimeTicket>(versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/realtime/ticket`));
}

// The ticket is percent-encoded so that no ticket text can add or change query parameters.
export function getWebSocketUrl(ticket: string, apiUrl: string = ENV.apiUrl): string {
  const base = apiUrl.replace('http://', 'ws://').replace('https://', 'wss://').replace(/\/$/, '');
  return `${base}${versionedWsPath('/ws/gateway/')}?ticket=${encodeURIComponent(ticket)}`;
}

export const SOCKET_CONNECTING = 0;
export const SOCKET_OPEN = 1;
export const SOCKET_CLOSING = 2;
export const SOCKET_CLOSED = 3;

export function clearWebSocketHandlers(socket: WebSocket): void {
  try {
    socket.onopen = null;
    socket.onmessage = null;
    socket.onclose = null;
    socket.onerror = null;
  } catch {
    // a socket that refuses the assignment keeps its handlers; they check their generation
  }
}

export function closeWebSocket(socket: WebSocket, reason: string): void {
  clearWebSocketHandlers(socket);
  if (socket.readyState === SOCKET_CONNECTING) {
    // Some engines ignore a close before the handshake ends; close again once it opens.
    socket.onopen = () => {
      try {
        socket.close(1000, reason);
      } catch {
        // already closed
      }
    };
  }
  try {
    socket.close(1000, reason);
  } catch {
    // already closed
  }
}
