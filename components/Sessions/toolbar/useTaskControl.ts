import { useCallback, useRef, useState } from 'react';

import { showErrorToast } from '@/components/kit';
import { cardPollsSession, mergeCardSession, useAgentSession, useAgentSessionCommand, type AgentSession, type AgentSessionCommand } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';

// The task behind an agent message: its own copy merged with the polled record, and one command at a time.

export function useTaskControl(record: AgentSession) {
  const polled = useAgentSession(record, cardPollsSession(record));
  const merged = mergeCardSession(record, polled.data);
  const send = useAgentSessionCommand(record);
  const [busy, setBusy] = useState<AgentSessionCommand['kind'] | null>(null);
  const running = useRef(false);

  const run = useCallback(
    async (command: AgentSessionCommand): Promise<boolean> => {
      if (running.current) return false;
      running.current = true;
      setBusy(command.kind);
      try {
        await send(command);
        return true;
      } catch (error) {
        const message = error instanceof Error && error.message.trim() ? error.message : t('agentSessions.pleaseRetry', 'Please retry.');
        showErrorToast(t('agentSessions.commandFailed', 'Task command failed.'), message);
        return false;
      } finally {
        running.current = false;
        setBusy(null);
      }
    },
    [send],
  );

  return { record: merged.record, current: merged.current, busy, run };
}
