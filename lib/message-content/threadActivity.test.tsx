import { act, renderHook } from '@testing-library/react';
import { clearRoom, EMessageCategory, EMessageRole, responseSlotId, setMessage, type Message } from '@/lib/messages';
import { useThreadRootActivity } from './threadActivity';

const ROOM = 'thread-activity-room';
const root: Message = { id: 'root-1', role: EMessageRole.User, userId: 'u1', content: [], timestamp: '2026-01-10T10:00:00Z', replyMetadata: { totalReplyCount: 0 } };
const slot = (category: EMessageCategory): Message => ({
  id: responseSlotId(root.id),
  role: EMessageRole.Assistant,
  content: [],
  timestamp: '2026-01-10T10:00:01Z',
  triggeringMessageId: root.id,
  threadRootId: root.id,
  category,
  isEphemeral: true,
});

afterEach(() => clearRoom(ROOM));

describe('useThreadRootActivity', () => {
  it('follows the answer slot of the root and lets go once the answer is stored', async () => {
    const { result } = renderHook(() => useThreadRootActivity(ROOM, root));
    expect(result.current.state).toBeNull();

    await act(async () => setMessage(ROOM, slot(EMessageCategory.PendingStatus)));
    expect(result.current.state).toBe('pending');
    await act(async () => setMessage(ROOM, slot(EMessageCategory.Status)));
    expect(result.current.state).toBe('thinking');

    // The stored answer settles the thread: a slot left behind no longer counts.
    await act(async () =>
      setMessage(ROOM, { id: 'answer-1', role: EMessageRole.Assistant, content: [], timestamp: '2026-01-10T10:00:09Z', triggeringMessageId: root.id, threadRootId: root.id }),
    );
    expect(result.current.state).toBeNull();
  });

  it('shows the agent replying from the root alone', () => {
    const { result } = renderHook(() => useThreadRootActivity(ROOM, { ...root, replyMetadata: { isAiReplyingThreadRootMsg: true } }));
    expect(result.current.state).toBe('replying');
  });
});
