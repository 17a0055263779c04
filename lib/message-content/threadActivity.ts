import { useMemo } from 'react';
import { useSnapshot } from 'valtio';
import { continuesAgentSession, settledContextOf, type SettledContext } from '@/lib/chat';
import { getOrCreateMessageStore, getPersistentRev, getPersistentRevState, responseSlotId, type Message } from '@/lib/messages';
import { getThreadActivityState, type ThreadActivityState } from './replies';

// The agent's answer in progress under a question in the room view. Rows of the list each ask; the settled context
// is worked out once per store revision and shared.

const settledCache = new Map<string, { rev: number; settled: SettledContext }>();

function settledOf(storeId: string): SettledContext {
  const rev = getPersistentRev(storeId);
  const cached = settledCache.get(storeId);
  if (cached && cached.rev === rev) return cached.settled;
  const settled = settledContextOf(getOrCreateMessageStore(storeId));
  settledCache.set(storeId, { rev, settled });
  return settled;
}

/** The slot counts while it is ephemeral and no answer is stored, or while it carries on the stored answer's session. */
export function selectThreadAnswerSlot(slot: Message | null | undefined, settled: Pick<SettledContext, 'answers' | 'sessions'>, rootId: string): Message | null {
  if (!slot || !slot.isEphemeral) return null;
  const answer = settled.answers.get(rootId);
  if (!answer) return slot;
  return continuesAgentSession(slot.agentSession, settled.sessions.get(rootId) ?? answer.agentSession) ? slot : null;
}

export interface ThreadRootActivity {
  state: ThreadActivityState | null;
  slot: Message | null;
}

export function useThreadRootActivity(
  storeId: string,
  root: Pick<Message, 'id' | 'replyMetadata'>,
  options: { hasWorkSessionCard?: boolean } = {},
): ThreadRootActivity {
  const store = useSnapshot(getOrCreateMessageStore(storeId)) as Record<string, Message>;
  const { rev } = useSnapshot(getPersistentRevState(storeId));
  const raw = store[responseSlotId(root.id)];
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the settled answers change with the store revision
  const slot = useMemo(() => selectThreadAnswerSlot(raw, settledOf(storeId), root.id), [raw, storeId, root.id, rev]);
  const state = getThreadActivityState({ slot, isAiReplying: !!root.replyMetadata?.isAiReplyingThreadRootMsg, hasWorkSessionCard: options.hasWorkSessionCard });
  return { state, slot };
}
