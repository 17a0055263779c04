import React from 'react';

import { TaskToolbar } from '@/components/Sessions/toolbar';
import type { AgentSession } from '@/lib/agent-sessions';
import { stopDiscardsIfEmpty } from '@/lib/chat';
import type { Message } from '@/lib/messages';

import { useMessageDialogs } from './dialogsBridge';

// The task controls of an agent message, with the row's own delete dialog and restart.

export interface MessageTaskToolbarProps {
  message: Message;
  roomId: string;
  session: AgentSession;
  onRestart?: () => void;
}

export function MessageTaskToolbar({ message, roomId, session, onRestart }: MessageTaskToolbarProps) {
  const dialogs = useMessageDialogs(message, roomId);
  return (
    <TaskToolbar
      session={session}
      stopDiscardsIfEmpty={stopDiscardsIfEmpty(message)}
      onRestart={onRestart}
      onDelete={dialogs.canDelete ? () => dialogs.openDeleteDialog(message) : undefined}
      testID={`task-toolbar-${message.id}`}
    />
  );
}
