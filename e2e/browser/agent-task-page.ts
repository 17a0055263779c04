import { randomBytes } from 'node:crypto';

import type { Page } from 'playwright-core';

import { CORVESSA_ID } from '../../local-service/src/chat/model';
import type { GatewayClient } from '../../local-service/src/testing/gatewayClient';

import { signInThroughLogin } from './accounts-signin';
import { accessToken, mentionAgent } from './chat-room-page';
import { assert } from './harness';
import { gateway as gatewayState, waitFor } from './realtime-page';

// The local service's scripted agent sessions, as the task and session tests read them.

export interface SessionState {
  snapshot: {
    session_id: string;
    workspace_id: string;
    channel_id: string;
    state: string;
    needs_input: boolean;
    resume_available: boolean;
  };
  /** The commands the session ran, in order. */
  ran: string[];
}

/** The service's sessions started in the room. */
export async function sessionsIn(baseUrl: string, roomId: string): Promise<SessionState[]> {
  const { sessions } = (await (await fetch(`${baseUrl}/__local/agent-sessions`)).json()) as { sessions: SessionState[] };
  return sessions.filter((s) => s.snapshot.channel_id === roomId);
}

/** A direct message between the token's person and the agent, where every message is the agent's to answer. */
export async function agentRoom(baseUrl: string, token: string): Promise<string> {
  const created = await fetch(`${baseUrl}/api/v1/channels`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ dm_user_ids: [CORVESSA_ID] }),
  });
  assert(created.ok, `creating the direct message: ${created.status}`);
  return ((await created.json()) as { id: string }).id;
}

/** A new person's direct message with the agent, open in a wide page once the room's stream is subscribed. */
export async function openAgentRoom(baseUrl: string, newPage: () => Promise<Page>, emailPrefix: string) {
  const email = `${emailPrefix}-${randomBytes(4).toString('hex')}@example.com`;
  const token = await accessToken(baseUrl, email);
  const roomId = await agentRoom(baseUrl, token);
  const page = await newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await signInThroughLogin(page, baseUrl, email);
  await page.goto(`${baseUrl}/h/${roomId}`);
  const roomKey = `channel:${roomId}::chat`;
  await waitFor(() => gatewayState(baseUrl), (s) => s.sockets.some((socket) => socket.subscriptions.includes(roomKey)), 30000, 'the room subscribed');
  return { email, token, roomId, page, roomKey };
}

/** Asks the agent for a task in the room over `gateway`, then opens the session it starts once its view is subscribed. */
export async function openTaskSession(
  baseUrl: string,
  room: { page: Page; roomId: string; roomKey: string },
  gateway: GatewayClient,
  request: string,
  requestId: string,
): Promise<string> {
  gateway.command(room.roomKey, 'send_message', {
    message: mentionAgent(request),
    original_message_id: requestId,
    send_request_id: requestId,
    thread_root_id: null,
  });
  const [session] = await waitFor(() => sessionsIn(baseUrl, room.roomId), (s) => s.length === 1, 30000, 'the task started a session');
  const sessionId = session.snapshot.session_id;
  await room.page.goto(`${baseUrl}/session/${sessionId}`);
  const sessionKey = `agent-session:${sessionId}::chat`;
  await waitFor(() => gatewayState(baseUrl), (s) => s.sockets.some((socket) => socket.subscriptions.includes(sessionKey)), 30000, 'the session view subscribed');
  return sessionId;
}
