import { EMessageCategory } from '@/lib/messages';
import { followedThreadSeparatorCounts, getDisplayedReplyMetadata, getReplySummaryDisplay, getThreadActivityState, replySummaryAccessibilityLabel, threadRootSeparatorLabel } from './replies';
import { selectThreadAnswerSlot } from './threadActivity';

const people = (n: number) => Array.from({ length: n }, (_, i) => `u${i}`);

describe('reply summary', () => {
  it.each([
    ['small screen, 6 people', people(6), 6, true, 3, '+3'],
    ['small screen, 4 people', people(4), 4, true, 4, null],
    ['wide screen, 6 people with 5 listed', people(5), 6, false, 5, '+1'],
    ['duplicates listed once', ['a', 'a', 'b'], 2, false, 2, null],
  ])('%s', (_name, ids, unique, small, avatars, hidden) => {
    const display = getReplySummaryDisplay({ firstParticipantIds: ids, uniqueParticipantCount: unique, totalReplyCount: 9 }, small);
    expect(display.avatarIds).toHaveLength(avatars);
    expect(display.hiddenLabel).toBe(hidden);
  });

  it('counts replies and joins its label with a comma', () => {
    expect(getReplySummaryDisplay({ totalReplyCount: 1 }, false).countLabel).toBe('1 reply');
    const display = getReplySummaryDisplay({ totalReplyCount: 4 }, false);
    expect(replySummaryAccessibilityLabel(display, '5 minutes ago')).toBe('4 replies, Last reply 5 minutes ago');
  });

  it('lays the display variant over in the room view while the agent replies', () => {
    const meta = { totalReplyCount: 2, isAiReplyingThreadRootMsg: true, displayReplyMetadata: { totalReplyCount: 3 } };
    expect(getDisplayedReplyMetadata(meta, 'room')?.totalReplyCount).toBe(3);
    expect(getDisplayedReplyMetadata(meta, 'thread')?.totalReplyCount).toBe(2);
    expect(getDisplayedReplyMetadata({ ...meta, isAiReplyingThreadRootMsg: false }, 'room')?.totalReplyCount).toBe(2);
  });
});

describe('thread root separator', () => {
  it.each([
    [{ label: 'Today' }, 'Today'],
    [{ newCount: 1, moreCount: 5 }, '1 new reply'],
    [{ newCount: 0, moreCount: 5 }, '5 more replies'],
    [{ moreCount: 1 }, '1 more reply'],
    [{ replyCount: 2 }, '2 replies'],
    [{ newCount: 0, moreCount: 0 }, null],
  ])('%j reads %s', (counts, expected) => {
    expect(threadRootSeparatorLabel(counts)).toBe(expected);
  });

  it('counts unread replies of a followed thread, else the replies after the first', () => {
    expect(followedThreadSeparatorCounts({ replyMetadata: { totalReplyCount: 5 }, replyMembership: { lastReadCount: 3 } })).toEqual({ newCount: 2 });
    expect(followedThreadSeparatorCounts({ replyMetadata: { totalReplyCount: 5 }, replyMembership: { lastReadCount: 5 } })).toEqual({ moreCount: 4 });
  });
});

describe('thread activity', () => {
  it.each([
    [EMessageCategory.PendingStatus, false, false, 'pending'],
    [EMessageCategory.Status, false, false, 'thinking'],
    [EMessageCategory.Response, false, false, 'replying'],
    [undefined, true, false, 'replying'],
    [EMessageCategory.Status, false, true, null],
    [EMessageCategory.Response, false, true, 'replying'],
  ])('slot %s, agent replying %s, card %s -> %s', (category, isAiReplying, hasWorkSessionCard, expected) => {
    const slot = category ? { category } : null;
    expect(getThreadActivityState({ slot, isAiReplying, hasWorkSessionCard })).toBe(expected);
  });

  it('has nothing without a slot', () => {
    expect(getThreadActivityState({ slot: null, isAiReplying: false })).toBeNull();
  });

  const session = (generation: number) => ({ version: 1, workspaceId: 'w', sessionId: 's', generation, outputCursor: 1 });
  const slot = (gen?: number) => ({ id: 'r_response_slot', role: 'assistant', content: [], timestamp: '', isEphemeral: true, ...(gen ? { agentSession: session(gen) } : {}) });
  const answer = { id: 'x', role: 'assistant', content: [], timestamp: '', agentSession: session(2) };

  it.each([
    ['an unsettled slot', true, slot(), new Map()],
    ['a slot after the answer was stored', false, slot(), new Map([['r', answer]])],
    ['a slot carrying on the stored session', true, slot(2), new Map([['r', answer]])],
    ['a slot of an older session', false, slot(1), new Map([['r', answer]])],
  ])('%s counts: %s', (_name, counts, candidate, answers) => {
    const chosen = selectThreadAnswerSlot(candidate, { answers, sessions: new Map() }, 'r');
    expect(chosen !== null).toBe(counts);
  });
});
