import type { IconName } from '@/components/kit/icons';
import type { MenuItem } from '@/components/overlays';

// One list of actions per message: shown whole in the menu and the actions sheet; the entries of the main
// priorities also stand on the hover toolbar.

export enum EDisplayPriority {
  /** Only in the menu. */
  Dropdown = 'dropdown',
  /** On the toolbar of agent messages too. */
  AIMain = 'aiMain',
  /** On the toolbar, before the agent's entries. */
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
export const REGENERATE_ACTION_KEY = 'regenerate';
export const EDIT_ACTION_KEY = 'edit-message';
export const BOOKMARK_ACTION_KEY = 'bookmark';

export interface MessageActionsInput {
  /** Reactions are on and the message has some. */
  hasReactions: boolean;
  isDeleted: boolean;
  isMember: boolean;
  /** The trigger Regenerate would make again, or null when the row does not offer it. */
  regenerateTarget: string | null;
  canEdit: boolean;
  bookmarked: boolean;
  canBookmark: boolean;
  t: (key: string, english: string) => string;
  onViewReactions: () => void;
  onRegenerate: (triggeringMessageId: string) => void;
  onEdit: () => void;
  onToggleBookmark: () => void;
}

/** The actions of a row in menu order: "View reactions" first, then the groups; empty groups left out. */
export function buildMessageActions(input: MessageActionsInput): MessageAction[] {
  const { t } = input;
  const actions: MessageAction[] = [];
  if (input.hasReactions) {
    actions.push({ type: 'default', key: VIEW_REACTIONS_ACTION_KEY, label: t('chat.message.viewReactions', 'View reactions'), icon: 'face-happy', onSelect: input.onViewReactions });
  }
  // A deleted message keeps only what is about its replies (and its reactions).
  if (input.isDeleted) return actions;
  const edit: MessageDefaultAction[] = [];
  const target = input.regenerateTarget;
  if (target && input.isMember) {
    edit.push({ type: 'default', key: REGENERATE_ACTION_KEY, label: t('chat.message.regenerate', 'Regenerate response'), icon: 'refresh', onSelect: () => input.onRegenerate(target) });
  }
  if (input.canEdit && input.isMember) {
    // On the toolbar until the full menu of message actions arrives: editing was reached from there before.
    edit.push({ type: 'default', key: EDIT_ACTION_KEY, label: t('chat.message.edit', 'Edit message'), icon: 'edit-2', onSelect: input.onEdit, displayPriority: EDisplayPriority.UserMain });
  }
  const copy: MessageDefaultAction[] = [];
  if (input.canBookmark && input.isMember) {
    copy.push({
      type: 'default',
      key: BOOKMARK_ACTION_KEY,
      label: input.bookmarked ? t('chat.message.removeBookmark', 'Remove bookmark') : t('chat.message.bookmark', 'Bookmark message'),
      icon: input.bookmarked ? 'bookmark-filled' : 'bookmark',
      onSelect: input.onToggleBookmark,
    });
  }
  for (const [key, items] of [
    ['edit', edit],
    ['copy', copy],
  ] as const) {
    if (items.length > 0) actions.push({ type: 'group', key, items: [...items] });
  }
  return actions;
}

const entriesOf = (actions: MessageAction[]): MessageDefaultAction[] => actions.flatMap((a) => (a.type === 'group' ? a.items : [a]));

/** The toolbar's own entries: UserMain ones, then AIMain ones. */
export function toolbarActions(actions: MessageAction[]): MessageDefaultAction[] {
  const all = entriesOf(actions);
  return [...all.filter((a) => a.displayPriority === EDisplayPriority.UserMain), ...all.filter((a) => a.displayPriority === EDisplayPriority.AIMain)];
}

const keyOf = (action: MessageDefaultAction) => action.key ?? action.label;

/** The menu: loose entries first, then one section per group, separated. */
export function toMenuItems(actions: MessageAction[]): MenuItem[] {
  return actions.map((action): MenuItem =>
    action.type === 'group'
      ? { kind: 'section', key: action.key, items: action.items.map((item) => ({ kind: 'default', key: keyOf(item), label: item.label, icon: item.icon, onSelect: item.onSelect })) }
      : { kind: 'default', key: keyOf(action), label: action.label, icon: action.icon, onSelect: action.onSelect },
  );
}

export const hasMenuEntries = (actions: MessageAction[]) => entriesOf(actions).length > 0;
export { entriesOf as messageActionEntries };
