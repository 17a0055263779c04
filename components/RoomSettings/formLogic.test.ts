import { EChannelMembershipPolicy as P, EChannelVisibility as V, parseAccessSchema, type ChannelAccessSchema } from '@/lib/rooms';

import {
  conversationTypeChoices,
  conversationTypeLabel,
  currentAccess,
  isEmptyPlan,
  planSave,
  runSave,
  saveErrorPlacement,
  saveErrorText,
  showMembershipField,
  showVisibilityField,
  snapPolicy,
  type RoomSettingsValues,
} from './formLogic';
import { inactiveLinkReason } from './linkReasons';

const tr = (_key: string, text: string, options?: Record<string, unknown>) => text.replace(/\{\{(\w+)\}\}/g, (_, name) => String(options?.[name] ?? ''));

const channelSchema = (editable = true): ChannelAccessSchema =>
  parseAccessSchema({
    editable: { visibility: editable, membershipPolicy: editable, type: false },
    visibility: {
      current: V.Workspace,
      options: [
        { value: V.MembersOnly, allowedMembershipPolicies: [P.SubscribersOnly] },
        { value: V.Workspace, allowedMembershipPolicies: [P.SubscribersOnly, P.WorkspaceMembership] },
      ],
    },
    membershipPolicy: { current: P.WorkspaceMembership },
    typeConversions: [],
  });

const base: RoomSettingsValues = {
  repliesEnabled: true,
  modelKey: '',
  conversationType: 'CHANNEL',
  visibility: V.Workspace,
  membershipPolicy: P.WorkspaceMembership,
  channelName: 'launch',
};

describe('visibility and membership', () => {
  test.each([
    ['team membership is not allowed members-only: the first allowed policy', V.MembersOnly, P.WorkspaceMembership, P.SubscribersOnly],
    ['an allowed policy stays', V.Workspace, P.WorkspaceMembership, P.WorkspaceMembership],
    ['a visibility the schema does not list: subscribers-only', V.Group, P.WorkspaceMembership, P.SubscribersOnly],
  ])('%s', (_, visibility, policy, expected) => {
    expect(snapPolicy(channelSchema(), visibility, policy)).toBe(expected);
  });

  test('fields show only when editable and there is a choice', () => {
    expect([showVisibilityField(channelSchema()), showMembershipField(channelSchema(), V.Workspace), showMembershipField(channelSchema(), V.MembersOnly)]).toEqual([true, true, false]);
    expect([showVisibilityField(channelSchema(false)), showMembershipField(channelSchema(false), V.Workspace)]).toEqual([false, false]);
    expect([showVisibilityField(undefined), showMembershipField(undefined, V.Workspace)]).toEqual([false, false]);
  });

  test("the room's own values win over the schema's; without either, members-only and subscribers-only", () => {
    expect(currentAccess({ visibility: V.MembersOnly, membershipPolicy: P.SubscribersOnly }, channelSchema())).toEqual({ visibility: V.MembersOnly, membershipPolicy: P.SubscribersOnly });
    expect(currentAccess({}, channelSchema())).toEqual({ visibility: V.Workspace, membershipPolicy: P.WorkspaceMembership });
    expect(currentAccess({}, undefined)).toEqual({ visibility: V.MembersOnly, membershipPolicy: P.SubscribersOnly });
  });
});

describe('conversation type', () => {
  test.each([
    ['DM', 'Direct message'],
    ['THREAD', 'Thread'],
    ['CHANNEL', 'Private channel'],
    ['LANDING_THREAD', 'Landing Thread'],
    ['WORKSPACE_CHANNEL', 'Team Channel'],
  ])('%s reads "%s"', (type, label) => {
    expect(conversationTypeLabel(type, tr)).toBe(label);
  });

  test('choices are the current type and the conversions, only when the type may change', () => {
    const schema = (type: boolean, conversions: string[]) => parseAccessSchema({ editable: { type }, typeConversions: conversions });
    expect(conversationTypeChoices(schema(true, ['CHANNEL']), 'DM')).toEqual(['DM', 'CHANNEL']);
    expect(conversationTypeChoices(schema(true, []), 'DM')).toEqual([]);
    expect(conversationTypeChoices(schema(false, ['CHANNEL']), 'DM')).toEqual([]);
  });
});

describe('what a save sends', () => {
  const plan = (values: Partial<RoomSettingsValues>, extra: { originalType?: string; modelUpdate?: string | null; schema?: ChannelAccessSchema; original?: RoomSettingsValues } = {}) =>
    planSave({
      original: extra.original ?? base,
      values: { ...(extra.original ?? base), ...values },
      originalType: extra.originalType ?? 'CHANNEL',
      schema: extra.schema ?? channelSchema(),
      modelUpdate: extra.modelUpdate,
    });

  test('nothing changed: nothing to send', () => {
    expect(isEmptyPlan(plan({}))).toBe(true);
    // A visibility chosen and chosen back is no change.
    expect(isEmptyPlan(plan({ visibility: V.Workspace }))).toBe(true);
  });

  test.each<[string, Partial<RoomSettingsValues>, object]>([
    ['replies', { repliesEnabled: false }, { meta: { repliesEnabled: false } }],
    ['to members-only, policy snapped', { visibility: V.MembersOnly, membershipPolicy: P.SubscribersOnly }, { meta: { visibility: V.MembersOnly, membershipPolicy: P.SubscribersOnly } }],
    ['policy alone', { membershipPolicy: P.SubscribersOnly }, { meta: { membershipPolicy: P.SubscribersOnly } }],
  ])('%s: only the change', (_, values, expected) => {
    expect(plan(values)).toEqual(expected);
  });

  test('a visibility the schema does not let change is not sent', () => {
    expect(plan({ visibility: V.MembersOnly }, { schema: channelSchema(false) })).toEqual({});
  });

  test("the model's update goes in the meta; null follows the default again", () => {
    expect(plan({}, { modelUpdate: 'openai/gpt-6-luna' })).toEqual({ meta: { model: 'openai/gpt-6-luna' } });
    expect(plan({}, { modelUpdate: null })).toEqual({ meta: { model: null } });
  });

  test('a direct message becoming a private channel converts with the trimmed name, after the meta', () => {
    const dm = { ...base, conversationType: 'DM', channelName: 'Alex, Priya' };
    expect(plan({ conversationType: 'CHANNEL', channelName: '  roadmap ', repliesEnabled: false }, { original: dm, originalType: 'DM' })).toEqual({
      meta: { repliesEnabled: false },
      convert: { type: 'CHANNEL', name: 'roadmap' },
    });
  });
});

describe('sending a save', () => {
  const recorder = (failAt?: string) => {
    const calls: string[] = [];
    const step = (name: string) => async () => {
      calls.push(name);
      if (name === failAt) throw new Error(`${name} refused`);
    };
    return { calls, steps: { updateMeta: step('meta'), convert: step('convert'), saveRemoteDefault: step('remote') } };
  };
  const full = { meta: { repliesEnabled: false }, convert: { type: 'CHANNEL', name: 'x' }, remoteDefault: true };

  test('meta, then convert, then the remote default', async () => {
    const { calls, steps } = recorder();
    await runSave(full, steps);
    expect(calls).toEqual(['meta', 'convert', 'remote']);
  });

  test('a failure stops what follows; a retry sends again from the first', async () => {
    const first = recorder('convert');
    await expect(runSave(full, first.steps)).rejects.toThrow('convert refused');
    expect(first.calls).toEqual(['meta', 'convert']);
    const retry = recorder();
    await runSave(full, retry.steps);
    expect(retry.calls).toEqual(['meta', 'convert', 'remote']);
  });

  test('errors read as their message, else the fallback; the footer while focused, else a toast', () => {
    expect(saveErrorText(new Error('Only owners and admins can do this.'), tr)).toBe('Only owners and admins can do this.');
    expect(saveErrorText('boom', tr)).toBe('Something went wrong. Please try again.');
    expect([saveErrorPlacement(true), saveErrorPlacement(false)]).toEqual(['footer', 'toast']);
  });
});

describe('inactive link reasons', () => {
  test.each([
    ['source_unavailable', 'The source is unavailable.'],
    ['destination_unavailable', 'The destination is unavailable.'],
    ['same_room', 'A room cannot link to itself.'],
    ['source_kind', 'Only channels can be sources.'],
    ['different_workspace', 'Both rooms must be in the same workspace.'],
    ['source_sealed', 'The source keeps context in its own room.'],
    ['source_models', 'The source limits accepted models.'],
    ['workspace_recounting', 'Workspace membership is being recounted.'],
    ['member_count_pending', 'Membership has not been verified.'],
    ['outside_members', 'The destination has outside members or pending invitees.'],
    ['member_count_backfill', 'Membership verification is in progress.'],
    ['grant_revoked', 'The source was sealed. Remove this link and create a new one to share again.'],
    ['something_new', 'Inactive link'],
    [null, 'Inactive link'],
  ])('%s', (reason, text) => {
    expect(inactiveLinkReason(reason, tr)).toBe(text);
  });
});
