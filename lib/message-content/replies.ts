import { t } from '@/lib/i18n';
import { EMessageCategory, type Message, type ReplyMetadata } from '@/lib/messages';

// The reply summary under a thread root and the pill of a thread root separator.

export const SMALL_SCREEN_AVATAR_LIMIT = 3;
const SMALL_SCREEN_CROWD = 4;

/** In the room view the display variant is laid over while the agent replies to the root. */
export function getDisplayedReplyMetadata(meta: ReplyMetadata | null | undefined, view: 'room' | 'thread'): ReplyMetadata | null {
  if (!meta) return null;
  const display = meta.displayReplyMetadata;
  if (view === 'room' && meta.isAiReplyingThreadRootMsg && display && typeof display === 'object') {
    return { ...meta, ...(display as ReplyMetadata) };
  }
  return meta;
}

export interface ReplySummaryDisplay {
  /** Participants whose avatars are drawn, in order. */
  avatarIds: string[];
  /** Unique participants without an avatar ("+N"), 0 when all are shown. */
  hiddenCount: number;
  hiddenLabel: string | null;
  countLabel: string;
  lastReplyLabel: string;
  lastActivityAt: string | null;
  replyCount: number;
}

/** Avatars of the first participants (three on a small screen once more than four took part) and "+N" for the rest. */
export function getReplySummaryDisplay(meta: ReplyMetadata, isSmallScreen: boolean): ReplySummaryDisplay {
  const ids = [...new Set((Array.isArray(meta.firstParticipantIds) ? meta.firstParticipantIds : []).filter(Boolean))];
  const unique = Math.max(typeof meta.uniqueParticipantCount === 'number' ? meta.uniqueParticipantCount : 0, ids.length);
  const avatarIds = isSmallScreen && unique > SMALL_SCREEN_CROWD ? ids.slice(0, SMALL_SCREEN_AVATAR_LIMIT) : ids;
  const hiddenCount = Math.max(0, unique - avatarIds.length);
  const replyCount = typeof meta.totalReplyCount === 'number' ? meta.totalReplyCount : 0;
  return {
    avatarIds,
    hiddenCount,
    hiddenLabel: hiddenCount > 0 ? `+${hiddenCount}` : null,
    countLabel: t('chats:replies.count', '{{count}} replies', { count: replyCount }),
    lastReplyLabel: t('chats:replies.lastReply', 'Last reply'),
    lastActivityAt: typeof meta.lastActivityAt === 'string' ? meta.lastActivityAt : null,
    replyCount,
  };
}

/** The summary's label for assistive technology: its two texts joined with ", ". */
export function replySummaryAccessibilityLabel(display: Pick<ReplySummaryDisplay, 'countLabel' | 'lastReplyLabel'>, relativeTime?: string | null): string {
  const last = relativeTime ? `${display.lastReplyLabel} ${relativeTime}` : display.lastReplyLabel;
  return [display.countLabel, last].join(', ');
}

export interface SeparatorCounts {
  label?: string | null;
  newCount?: number | null;
  moreCount?: number | null;
  replyCount?: number | null;
}

const positive = (n: number | null | undefined): n is number => typeof n === 'number' && n > 0;

/** The separator pill: a given label, else new replies, else further replies, else all replies; null for the bare line. */
export function threadRootSeparatorLabel({ label, newCount, moreCount, replyCount }: SeparatorCounts): string | null {
  if (label) return label;
  if (positive(newCount)) return t('chats:replies.new', '{{count}} new replies', { count: newCount });
  if (positive(moreCount)) return t('chats:replies.more', '{{count}} more replies', { count: moreCount });
  if (positive(replyCount)) return t('chats:replies.count', '{{count}} replies', { count: replyCount });
  return null;
}

/** What the followed-threads list counts under a root: its unread replies, else the replies after the first. */
export function followedThreadSeparatorCounts(root: Pick<Message, 'replyMetadata' | 'replyMembership'>): SeparatorCounts {
  const total = root.replyMetadata?.totalReplyCount ?? 0;
  const read = (root.replyMembership as { lastReadCount?: number } | null | undefined)?.lastReadCount;
  const unread = typeof read === 'number' ? total - read : 0;
  return unread > 0 ? { newCount: unread } : { moreCount: total - 1 };
}

export type ThreadActivityState = 'pending' | 'replying' | 'thinking';

export interface ThreadActivityInput {
  /** The thread's answer slot, when it counts (see `selectThreadAnswerSlot`). */
  slot: Pick<Message, 'category'> | null | undefined;
  isAiReplying: boolean;
  hasWorkSessionCard?: boolean;
}

/** "Pending" for a pending status, "Replying" while the agent answers the root, "Thinking" for any other slot. */
export function getThreadActivityState({ slot, isAiReplying, hasWorkSessionCard }: ThreadActivityInput): ThreadActivityState | null {
  if (slot?.category === EMessageCategory.PendingStatus) return hasWorkSessionCard ? null : 'pending';
  if (isAiReplying || slot?.category === EMessageCategory.Response) return 'replying';
  if (slot) return hasWorkSessionCard ? null : 'thinking';
  return null;
}
