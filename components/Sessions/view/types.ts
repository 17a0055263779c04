import type { ReactNode } from 'react';

// What a route hands the work-session screen. Both routes (/sessions/{id} in the sessions tab and /session/{id}
// on its own) draw the same screen; the route reads its params and passes them on, nothing more.

export interface WorkSessionScreenProps {
  /** The session to show (the route's `sessionId`). */
  sessionId: string;
  /**
   * The route's `session_message_id`: the history opens around this message; when it is the session's trigger
   * message it is shown in the header instead.
   */
  anchorMessageId?: string | null;
  /**
   * The session's workspace when the caller knows it; otherwise the history's `workspaceId` is used, then the
   * active workspace.
   */
  workspaceId?: string | null;
  /** Drawn at the right of the screen's header (the session toolbar of the agent-sessions module). */
  headerAccessory?: ReactNode;
  /** "tab" inside the sessions tab (a back control to the list), "standalone" for /session/{id}. */
  variant?: 'tab' | 'standalone';
}
