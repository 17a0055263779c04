import { useRouter } from 'expo-router';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Platform } from 'react-native';

import { showErrorToast } from '@/components/kit/toastStore';
import { markdownForClipboard } from '@/components/Markdown';
import { ENV } from '@/lib/config';
import { rememberMentionCopy } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { MENTION_RE } from '@/lib/markdown';
import { COPY_FEEDBACK_MS, buildMessageLink, copyRichText, copyString, messageMarkdown, repliesViewHref, replySummaryText } from '@/lib/message-actions';
import { SCHEDULED_TASK_ACTIONS_ENABLED, VIEW_STEPS_ENABLED } from '@/lib/message-content';
import { EMessageCategory, EMessageRole, ENotificationLevel, isReplyRoot, type Message } from '@/lib/messages';
import { unreadBucketForChannelType, useMarkChannelUnread, useMarkThreadUnread, useUnreadVisit } from '@/lib/read-state';
import { useGetRoomMeta } from '@/lib/rooms';

import { buildMessageActions, COPY_LINK_ACTION_KEY, COPY_MARKDOWN_ACTION_KEY, COPY_MESSAGE_ACTION_KEY, COPY_REPLY_SUMMARY_ACTION_KEY, type MessageAction } from './actions';
import { EModals, useMessageListControls, useModalContext } from './context';
import { useMessageDialogs } from './dialogsBridge';

// What a row needs to build its actions. The row hands this over cheaply; the list itself (with the mutations and
// permission checks behind it) is built only by a surface that is showing: the toolbar, the action bar, the sheet.

export interface RowActionContext {
  message: Message;
  roomId: string;
  /** The open thread, when the list shows one. */
  threadRootId?: string | null;
  inThreadView: boolean;
  isMember: boolean;
  hasReactions: boolean;
  regenerateTarget: string | null;
  bookmarked: boolean;
  canBookmark: boolean;
  toggleBookmark: () => void;
  openReactions: () => void;
}

/** The page origin in a browser, the configured app URL elsewhere. */
function appOrigin(): string {
  if (Platform.OS === 'web' && typeof window !== 'undefined' && /^https?:$/.test(window.location?.protocol ?? '')) return window.location.origin;
  return ENV.appUrl;
}

function currentPathname(): string | null {
  return Platform.OS === 'web' && typeof window !== 'undefined' ? (window.location?.pathname ?? null) : null;
}

/** Copies the link of a message in this room (with the open thread, when there is one). */
export function useCopyRoomLinkWithMessageId(roomId: string, threadRootId?: string | null) {
  return useCallback(
    async (messageId: string): Promise<boolean> => {
      const link = buildMessageLink({ origin: appOrigin(), pathname: currentPathname(), roomId, messageId, threadRootId });
      try {
        await copyString(link);
        return true;
      } catch {
        showErrorToast(t('chat.message.copyLinkFailed', 'Failed to copy link. Please try again.'));
        return false;
      }
    },
    [roomId, threadRootId],
  );
}

/** HTML from the same renderer the screen uses, and text without markdown and mentions; the mention form kept. */
export async function copyRichTextFromMarkdown(markdown: string): Promise<void> {
  const { html, plainText } = markdownForClipboard(markdown);
  MENTION_RE.lastIndex = 0;
  rememberMentionCopy(MENTION_RE.test(markdown) ? { plainText, richText: markdown } : null);
  MENTION_RE.lastIndex = 0;
  await copyRichText({ html, plainText });
}

/** Shows a check on the copied entry for a while. */
function useCopiedKey() {
  const [copiedKey, setCopiedKey] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);
  const markCopied = useCallback((key: string) => {
    if (timer.current) clearTimeout(timer.current);
    setCopiedKey(key);
    timer.current = setTimeout(() => setCopiedKey(null), COPY_FEEDBACK_MS);
  }, []);
  return { copiedKey, markCopied };
}

const isAssistant = (message: Message) => message.role === EMessageRole.Assistant || message.role === EMessageRole.System;

/** Opens a thread's replies view. */
export function useOpenReplies(roomId: string) {
  const router = useRouter();
  const { openThread } = useMessageListControls();
  return useCallback(
    (threadId: string) => {
      if (openThread) openThread(threadId);
      else router.push(repliesViewHref(roomId, threadId) as never);
    },
    [openThread, roomId, router],
  );
}

export function useMessageActionList(ctx: RowActionContext): MessageAction[] {
  const { message, roomId, threadRootId, isMember } = ctx;
  const controls = useMessageListControls();
  const modals = useModalContext();
  const dialogs = useMessageDialogs(message, roomId);
  const canDelete = dialogs.canDelete;
  const meta = useGetRoomMeta(roomId, { enabled: isMember });
  const visit = useUnreadVisit();
  const markChannelUnread = useMarkChannelUnread(roomId);
  const markThreadUnread = useMarkThreadUnread(roomId, threadRootId);
  const copyLink = useCopyRoomLinkWithMessageId(roomId, threadRootId);
  const openReplies = useOpenReplies(roomId);
  const { copiedKey, markCopied } = useCopiedKey();

  const threadId = message.threadRootId || message.id;
  const inVisit = !!visit && visit.roomId === roomId && (threadRootId ? visit.threadRootId === threadRootId : !visit.threadRootId);
  const markdown = messageMarkdown(message);
  const summary = replySummaryText(message);
  const agentResponse = isAssistant(message) && (message.category ?? EMessageCategory.Response) === EMessageCategory.Response;

  const copying = (key: string, run: () => Promise<unknown>) => () => {
    run().then(
      () => markCopied(key),
      () => showErrorToast(t('chat.message.copyFailed', 'Failed to copy. Please try again.')),
    );
  };

  return buildMessageActions({
    hasReactions: ctx.hasReactions,
    isDeleted: !!message.isDeleted,
    isEphemeral: !!message.isEphemeral,
    isMember,
    inThreadView: ctx.inThreadView,
    repliesEnabled: controls.repliesEnabled,
    isReplyRoot: isReplyRoot(message),
    threadId,
    openThreadId: threadRootId ?? null,
    followingReplies: message.replyMembership?.notificationLevel === ENotificationLevel.Following,
    canMarkUnread: inVisit && !!unreadBucketForChannelType(threadRootId ? 'THREAD' : meta.data?.type),
    regenerateTarget: ctx.regenerateTarget,
    bookmarked: ctx.bookmarked,
    canBookmark: ctx.canBookmark,
    canScheduleTask: SCHEDULED_TASK_ACTIONS_ENABLED,
    hasReplySummary: !!summary,
    isAgentResponse: agentResponse,
    canViewSteps: VIEW_STEPS_ENABLED && !!message.agentSession,
    canDelete,
    copiedKey,
    t,
    onViewReactions: ctx.openReactions,
    onReply: () => openReplies(threadId),
    onToggleFollow: () => dialogs.toggleFollow(message),
    onMarkUnread: () => (threadRootId ? markThreadUnread : markChannelUnread).mutate(message.id),
    onRegenerate: (trigger) => controls.regenerateMessage?.(trigger),
    onEdit: () => dialogs.startEdit(message),
    onToggleBookmark: ctx.toggleBookmark,
    onScheduleTask: () => modals.setOpenModal(EModals.ScheduledTask),
    onCopyMessage: copying(COPY_MESSAGE_ACTION_KEY, () => copyRichTextFromMarkdown(markdown)),
    onCopyMarkdown: copying(COPY_MARKDOWN_ACTION_KEY, () => copyString(markdown)),
    onCopyReplySummary: copying(COPY_REPLY_SUMMARY_ACTION_KEY, () => copyString(summary ?? '')),
    onCopyLink: () => {
      void copyLink(message.id).then((ok) => ok && markCopied(COPY_LINK_ACTION_KEY));
    },
    onShareFeedback: () => dialogs.openFeedbackDialog(message),
    onViewSteps: () => modals.setOpenModal(EModals.TaskHistory),
    onDelete: () => dialogs.openDeleteDialog(message),
  });
}
