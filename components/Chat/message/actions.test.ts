import {
  ACTION_BAR_KEYS,
  EDisplayPriority,
  actionBarActions,
  buildMessageActions,
  toMenuItems,
  toolbarActions,
  type MessageAction,
  type MessageActionsInput,
} from './actions';

const ROOT = 'root-1';
const noop = () => undefined;

// A confirmed member looking at someone else's root message in the room view; each case changes what it needs.
function input(over: Partial<MessageActionsInput> = {}): MessageActionsInput {
  return {
    hasReactions: false,
    isDeleted: false,
    isEphemeral: false,
    isMember: true,
    inThreadView: false,
    repliesEnabled: true,
    isReplyRoot: true,
    threadId: ROOT,
    openThreadId: null,
    followingReplies: false,
    canMarkUnread: false,
    regenerateTarget: null,
    bookmarked: false,
    canBookmark: true,
    canScheduleTask: false,
    hasReplySummary: false,
    isAgentResponse: false,
    canViewSteps: false,
    canDelete: false,
    t: (_key, english) => english,
    onViewReactions: noop,
    onReply: noop,
    onToggleFollow: noop,
    onMarkUnread: noop,
    onRegenerate: noop,
    onEdit: noop,
    onToggleBookmark: noop,
    onScheduleTask: noop,
    onCopyMessage: noop,
    onCopyMarkdown: noop,
    onCopyReplySummary: noop,
    onCopyLink: noop,
    onShareFeedback: noop,
    onViewSteps: noop,
    onDelete: noop,
    ...over,
  };
}

/** The list as "group: label, label" lines; loose entries as their label. */
const shape = (actions: MessageAction[]) => actions.map((a) => (a.type === 'group' ? `${a.key}: ${a.items.map((i) => i.label).join(', ')}` : a.label));

const COPY = 'copy: Bookmark message, Copy message, Copy as Markdown, Copy link';

describe('buildMessageActions', () => {
  it.each<[string, Partial<MessageActionsInput>, string[]]>([
    ['a root in the room view', {}, ['replies: Reply, Follow replies', 'edit: Edit message', COPY]],
    ['a root the user follows', { followingReplies: true }, ['replies: Reply, Unfollow replies', 'edit: Edit message', COPY]],
    ['a reply in the room view: Reply opens its thread, no follow', { isReplyRoot: false, threadId: ROOT }, ['replies: Reply', 'edit: Edit message', COPY]],
    ['the root in its own thread view: follow only', { inThreadView: true, openThreadId: ROOT }, ['replies: Follow replies', 'edit: Edit message', COPY]],
    ['a reply in the thread view: no replies group', { inThreadView: true, openThreadId: ROOT, isReplyRoot: false }, ['edit: Edit message', COPY]],
    ['replies switched off', { repliesEnabled: false }, ['edit: Edit message', COPY]],
    [
      'everything a member can get on an agent answer, in order',
      {
        hasReactions: true,
        canMarkUnread: true,
        regenerateTarget: 'q-1',
        canScheduleTask: true,
        hasReplySummary: true,
        isAgentResponse: true,
        canViewSteps: true,
        canDelete: true,
        bookmarked: true,
      },
      [
        'View reactions',
        'replies: Reply, Follow replies',
        'readState: Mark as unread',
        'edit: Regenerate response, Edit message',
        'copy: Remove bookmark, Create scheduled task, Copy message, Copy as Markdown, Copy reply summary, Copy link',
        'feedback: Share feedback',
        'steps: View steps',
        'delete: Delete message',
      ],
    ],
    [
      'an ephemeral agent answer: no unread, scheduling, feedback or steps',
      { isEphemeral: true, canMarkUnread: true, canScheduleTask: true, isAgentResponse: true, canViewSteps: true },
      ['replies: Reply, Follow replies', 'edit: Edit message', COPY],
    ],
    [
      'a deleted message keeps only its replies group and View reactions',
      { isDeleted: true, hasReactions: true, canMarkUnread: true, regenerateTarget: 'q-1', isAgentResponse: true, canDelete: true },
      ['View reactions', 'replies: Reply, Follow replies'],
    ],
    ['a deleted reply in a thread view has nothing at all', { isDeleted: true, inThreadView: true, openThreadId: ROOT, isReplyRoot: false }, []],
    [
      'a visitor: reply and the copies only',
      { isMember: false, canMarkUnread: true, regenerateTarget: 'q-1', canScheduleTask: true, isAgentResponse: true },
      ['replies: Reply', 'copy: Copy message, Copy as Markdown, Copy link'],
    ],
    ['View steps needs the session entry on and an agent answer', { canViewSteps: true }, ['replies: Reply, Follow replies', 'edit: Edit message', COPY]],
    ['a reply summary on a reply is not offered', { isReplyRoot: false, hasReplySummary: true }, ['replies: Reply', 'edit: Edit message', COPY]],
  ])('%s', (_name, over, expected) => {
    expect(shape(buildMessageActions(input(over)))).toEqual(expected);
  });

  it('passes the regenerate target and marks delete as destructive; a copied entry shows its check', () => {
    const onRegenerate = jest.fn();
    const actions = buildMessageActions(input({ regenerateTarget: 'q-9', onRegenerate, canDelete: true, copiedKey: 'copy-link' }));
    const entries = actions.flatMap((a) => (a.type === 'group' ? a.items : [a]));
    entries.find((e) => e.key === 'regenerate')?.onSelect();
    expect(onRegenerate).toHaveBeenCalledWith('q-9');
    expect(entries.find((e) => e.key === 'delete-message')?.intent).toBe('error');
    expect(entries.find((e) => e.key === 'copy-link')?.icon).toBe('check');
    expect(entries.find((e) => e.key === 'copy-message')?.icon).toBe('copy');
  });
});

describe('the surfaces of one list', () => {
  const full = buildMessageActions(input({ hasReactions: true, isAgentResponse: true, canDelete: true }));

  it('the toolbar shows UserMain entries, then AIMain ones; the action bar its keys in order', () => {
    expect(toolbarActions(full).map((a) => [a.key, a.displayPriority])).toEqual([
      ['reply', EDisplayPriority.UserMain],
      ['copy-message', EDisplayPriority.AIMain],
    ]);
    expect(actionBarActions(full).map((a) => a.key)).toEqual([...ACTION_BAR_KEYS]);
    // Without replies the action bar simply has fewer entries.
    expect(actionBarActions(buildMessageActions(input({ repliesEnabled: false }))).map((a) => a.key)).toEqual(['copy-message', 'copy-link']);
  });

  it('the menu has one section per group after the loose entries; delete keeps its intent', () => {
    const items = toMenuItems(full);
    expect(items.map((i) => `${i.kind}:${i.key}`)).toEqual(['default:view-reactions', 'section:replies', 'section:edit', 'section:copy', 'section:feedback', 'section:delete']);
    const remove = items.at(-1);
    expect(remove?.kind === 'section' && remove.items[0]).toMatchObject({ label: 'Delete message', intent: 'error' });
  });
});
