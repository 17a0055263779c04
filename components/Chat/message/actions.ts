import type { IconName } from '@/components/kit/icons';
import type { MenuItem } from '@/components/overlays';

// One list of actions per message: shown whole in the menu and the actions sheet; the entries of the main
// priorities also stand on the hover toolbar, and a few chosen keys on the action bar.

export enum EDisplayPriority {
  /** Only in the menu. */
  Dropdown = 'dropdown',
  /** On the toolbar, after the person's entries. */
  AIMain = 'aiMain',
  /** On the toolbar, first. */
  UserMain = 'userMain',
}

export interface MessageDefaultAction {
  type: 'default';
  key?: string;
  label: string;
  icon?: IconName;
  onSelect: () => void;
  displayPriority?: EDisplayPriority;
  intent?: 'error';
}

export interface MessageActionGroup {
  type: 'group';
  key: string;
  items: MessageDefaultAction[];
}

export type MessageAction = MessageDefaultAction | MessageActionGroup;

export const VIEW_REACTIONS_ACTION_KEY = 'view-reactions';
export const REPLY_ACTION_KEY = 'reply';
export const FOLLOW_REPLIES_ITEM_KEY = 'follow-replies';
export const MARK_UNREAD_ACTION_KEY = 'mark-unread';
export const REGENERATE_ACTION_KEY = 'regenerate';
export const EDIT_ACTION_KEY = 'edit-message';
export const BOOKMARK_ACTION_KEY = 'bookmark';
export const SCHEDULE_TASK_ACTION_KEY = 'create-scheduled-task';
export const COPY_MESSAGE_ACTION_KEY = 'copy-message';
export const COPY_MARKDOWN_ACTION_KEY = 'copy-markdown';
export const COPY_REPLY_SUMMARY_ACTION_KEY = 'copy-reply-summary';
export const COPY_LINK_ACTION_KEY = 'copy-link';
export const SHARE_FEEDBACK_ACTION_KEY = 'share-feedback';
export const VIEW_STEPS_ACTION_KEY = 'view-steps';
export const DELETE_ACTION_KEY = 'delete-message';

/** The entries the action bar shows, in this order, where the list has them. */
export const ACTION_BAR_KEYS = [COPY_MESSAGE_ACTION_KEY, COPY_LINK_ACTION_KEY, FOLLOW_REPLIES_ITEM_KEY] as const;

export interface MessageActionsInput {
  /** Reactions are on and the message has some. */
  hasReactions: boolean;
  isDeleted: boolean;
  isEphemeral: boolean;
  /** Confirmed member of the room. */
  isMember: boolean;
  /** The list shows one thread rather than the room. */
  inThreadView: boolean;
  repliesEnabled: boolean;
  /** The message starts its own thread (it is not a reply). */
  isReplyRoot: boolean;
  /** The message's thread: its threadRootId, else its own id. */
  threadId: string;
  /** The thread the list shows, if any. */
  openThreadId: string | null;
  /** The user follows the replies of this root. */
  followingReplies: boolean;
  /** Inside an unread visit of a room type that keeps unread counts. */
  canMarkUnread: boolean;
  /** The trigger Regenerate would make again, or null when the row does not offer it. */
  regenerateTarget: string | null;
  bookmarked: boolean;
  canBookmark: boolean;
  /** The entry is switched on and the user may create scheduled tasks. */
  canScheduleTask: boolean;
  /** The root has an AI summary of its replies. */
  hasReplySummary: boolean;
  /** An agent message of category response. */
  isAgentResponse: boolean;
  /** The entry is switched on and the message has an agent session. */
  canViewSteps: boolean;
  canDelete: boolean;
  /** The copy entry whose check mark is showing. */
  copiedKey?: string | null;
  t: (key: string, english: string) => string;
  onViewReactions: () => void;
  onReply: () => void;
  onToggleFollow: () => void;
  onMarkUnread: () => void;
  onRegenerate: (triggeringMessageId: string) => void;
  onEdit: () => void;
  onToggleBookmark: () => void;
  onScheduleTask: () => void;
  onCopyMessage: () => void;
  onCopyMarkdown: () => void;
  onCopyReplySummary: () => void;
  onCopyLink: () => void;
  onShareFeedback: () => void;
  onViewSteps: () => void;
  onDelete: () => void;
}

type Entry = Omit<MessageDefaultAction, 'type'>;
const entry = (fields: Entry): MessageDefaultAction => ({ type: 'default', ...fields });

/** The actions of a row in menu order: "View reactions" first, then the groups; empty groups left out. */
export function buildMessageActions(input: MessageActionsInput): MessageAction[] {
  const { t, isMember } = input;
  const copyIcon = (key: string, icon: IconName): IconName => (input.copiedKey === key ? 'check' : icon);
  const actions: MessageAction[] = [];
  if (input.hasReactions) {
    actions.push(entry({ key: VIEW_REACTIONS_ACTION_KEY, label: t('chat.message.viewReactions', 'View reactions'), icon: 'face-happy', onSelect: input.onViewReactions }));
  }

  // In a thread view only the thread root speaks for the replies.
  const replies: MessageDefaultAction[] = [];
  if (input.repliesEnabled && (!input.inThreadView || input.threadId === input.openThreadId)) {
    if (input.threadId !== input.openThreadId) {
      replies.push(entry({ key: REPLY_ACTION_KEY, label: t('chat.message.reply', 'Reply'), icon: 'chat', displayPriority: EDisplayPriority.UserMain, onSelect: input.onReply }));
    }
    if (input.isReplyRoot && isMember) {
      replies.push(
        entry({
          key: FOLLOW_REPLIES_ITEM_KEY,
          label: input.followingReplies ? t('chat.message.unfollowReplies', 'Unfollow replies') : t('chat.message.followReplies', 'Follow replies'),
          icon: input.followingReplies ? 'alert-off' : 'alert',
          onSelect: input.onToggleFollow,
        }),
      );
    }
  }

  const groups: [string, MessageDefaultAction[]][] = [['replies', replies]];
  if (!input.isDeleted) {
    const readState: MessageDefaultAction[] = [];
    if (input.canMarkUnread && isMember && !input.isEphemeral) {
      readState.push(entry({ key: MARK_UNREAD_ACTION_KEY, label: t('chat.message.markUnread', 'Mark as unread'), icon: 'message-dot', onSelect: input.onMarkUnread }));
    }

    const edit: MessageDefaultAction[] = [];
    const target = input.regenerateTarget;
    if (target && isMember) {
      edit.push(entry({ key: REGENERATE_ACTION_KEY, label: t('chat.message.regenerate', 'Regenerate response'), icon: 'refresh', onSelect: () => input.onRegenerate(target) }));
    }
    if (isMember) edit.push(entry({ key: EDIT_ACTION_KEY, label: t('chat.message.edit', 'Edit message'), icon: 'edit-2', onSelect: input.onEdit }));

    const copy: MessageDefaultAction[] = [];
    if (isMember && input.canBookmark) {
      copy.push(
        entry({
          key: BOOKMARK_ACTION_KEY,
          label: input.bookmarked ? t('chat.message.removeBookmark', 'Remove bookmark') : t('chat.message.bookmark', 'Bookmark message'),
          icon: input.bookmarked ? 'bookmark-filled' : 'bookmark',
          onSelect: input.onToggleBookmark,
        }),
      );
    }
    if (isMember && input.canScheduleTask && !input.isEphemeral) {
      copy.push(entry({ key: SCHEDULE_TASK_ACTION_KEY, label: t('chat.message.createScheduledTask', 'Create scheduled task'), icon: 'clock', onSelect: input.onScheduleTask }));
    }
    copy.push(
      entry({
        key: COPY_MESSAGE_ACTION_KEY,
        label: t('chat.message.copyMessage', 'Copy message'),
        icon: copyIcon(COPY_MESSAGE_ACTION_KEY, 'copy'),
        displayPriority: EDisplayPriority.AIMain,
        onSelect: input.onCopyMessage,
      }),
      entry({ key: COPY_MARKDOWN_ACTION_KEY, label: t('chat.message.copyMarkdown', 'Copy as Markdown'), icon: copyIcon(COPY_MARKDOWN_ACTION_KEY, 'markdown'), onSelect: input.onCopyMarkdown }),
    );
    if (input.repliesEnabled && input.isReplyRoot && input.hasReplySummary) {
      copy.push(
        entry({ key: COPY_REPLY_SUMMARY_ACTION_KEY, label: t('chat.message.copyReplySummary', 'Copy reply summary'), icon: copyIcon(COPY_REPLY_SUMMARY_ACTION_KEY, 'summary'), onSelect: input.onCopyReplySummary }),
      );
    }
    copy.push(entry({ key: COPY_LINK_ACTION_KEY, label: t('chat.message.copyLink', 'Copy link'), icon: copyIcon(COPY_LINK_ACTION_KEY, 'link'), onSelect: input.onCopyLink }));

    const agentAnswer = input.isAgentResponse && !input.isEphemeral && isMember;
    const feedback = agentAnswer
      ? [entry({ key: SHARE_FEEDBACK_ACTION_KEY, label: t('chat.message.shareFeedback', 'Share feedback'), icon: 'chat', onSelect: input.onShareFeedback })]
      : [];
    const steps = agentAnswer && input.canViewSteps ? [entry({ key: VIEW_STEPS_ACTION_KEY, label: t('chat.message.viewSteps', 'View steps'), icon: 'list', onSelect: input.onViewSteps })] : [];
    const remove = input.canDelete
      ? [entry({ key: DELETE_ACTION_KEY, label: t('chat.message.delete', 'Delete message'), icon: 'delete', intent: 'error', onSelect: input.onDelete })]
      : [];
    groups.push(['readState', readState], ['edit', edit], ['copy', copy], ['feedback', feedback], ['steps', steps], ['delete', remove]);
  }
  for (const [key, items] of groups) {
    if (items.length > 0) actions.push({ type: 'group', key, items });
  }
  return actions;
}

const entriesOf = (actions: MessageAction[]): MessageDefaultAction[] => actions.flatMap((a) => (a.type === 'group' ? a.items : [a]));

/** The toolbar's own entries: UserMain ones, then AIMain ones. */
export function toolbarActions(actions: MessageAction[]): MessageDefaultAction[] {
  const all = entriesOf(actions);
  return [...all.filter((a) => a.displayPriority === EDisplayPriority.UserMain), ...all.filter((a) => a.displayPriority === EDisplayPriority.AIMain)];
}

/** The action bar's entries: the chosen keys in their order, where present. */
export function actionBarActions(actions: MessageAction[]): MessageDefaultAction[] {
  const all = entriesOf(actions);
  return ACTION_BAR_KEYS.flatMap((key) => all.filter((a) => a.key === key));
}

const keyOf = (action: MessageDefaultAction) => action.key ?? action.label;

const toItem = (action: MessageDefaultAction): MenuItem => ({ kind: 'default', key: keyOf(action), label: action.label, icon: action.icon, intent: action.intent, onSelect: action.onSelect });

/** The menu: loose entries first, then one section per group, each after a separator but the first thing. */
export function toMenuItems(actions: MessageAction[]): MenuItem[] {
  return actions.map((action): MenuItem => (action.type === 'group' ? { kind: 'section', key: action.key, items: action.items.map(toItem) } : toItem(action)));
}

export const hasMenuEntries = (actions: MessageAction[]) => entriesOf(actions).length > 0;
export { entriesOf as messageActionEntries };
