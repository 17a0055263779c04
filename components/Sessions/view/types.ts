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
  /** Opened from the room's card (`session_from` "card"): the composer takes the focus once it shows. */
  focusComposer?: boolean;
  /** Drawn at the end of the screen's header, after the session controls. */
  headerAccessory?: ReactNode;
}
