import React from 'react';
import { act, renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { EChannelMembershipPolicy, type RoomMember } from '@/lib/rooms';

import { connectorRows, findConnectorMentionTarget, type ConnectorCatalog } from './connectors';
import { channelKeywordActivates, getActiveTrigger, matchesSlashAction, mentionKeywords, triggerKeyword } from './keywords';
import { useSearchRoomMentions } from './queries';
import { buildChannelSuggestions, buildFileSuggestions, buildUserSuggestions, type MentionCandidate } from './suggestions';
import { EMentionTrigger, insertionFor, toChannelLabel } from './triggers';
import { mentionedPeople, resolveUserMentions, type PeopleLookupPort } from './userMentions';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

describe('trigger keywords', () => {
  it.each<[string, EMentionTrigger, string | null]>([
    ['@', EMentionTrigger.User, ''],
    ['hi @al', EMentionTrigger.User, 'al'],
    ['@mary ann lee', EMentionTrigger.User, 'mary ann lee'],
    ['@mary ann lee x', EMentionTrigger.User, null],
    ['mail a@b.c', EMentionTrigger.User, null],
    ['@al\nnext', EMentionTrigger.User, null],
    ['{@}[Alice](id) ', EMentionTrigger.User, null],
    ['see +rep', EMentionTrigger.File, 'rep'],
    ['c++', EMentionTrigger.File, null],
    ['/codex fix it', EMentionTrigger.Connector, 'codex fix it'],
    ['and/or', EMentionTrigger.Connector, null],
    ['#gen', EMentionTrigger.Channel, 'gen'],
    ['#gen x', EMentionTrigger.Channel, null],
    ['ok :)', EMentionTrigger.Emoji, ')'],
    [':', EMentionTrigger.Emoji, ''],
    ['http://x', EMentionTrigger.Emoji, null],
    [':smi le', EMentionTrigger.Emoji, null],
  ])('%j, %s -> %j', (text, trigger, keyword) => {
    expect(triggerKeyword(text, trigger)?.keyword ?? null).toBe(keyword);
  });

  it.each([
    ['', false],
    ['#', false],
    ['###', false],
    ['#a', true],
    ['gen', true],
  ])('channel keyword %j activates: %s', (keyword, on) => {
    expect(channelKeywordActivates(keyword)).toBe(on);
  });

  const active = (text: string, extra: Partial<Parameters<typeof getActiveTrigger>[0]> = {}) =>
    getActiveTrigger({ keywords: mentionKeywords(text), textBeforeCaret: text, emojiLoaded: true, ...extra });

  it.each<[string, Partial<Parameters<typeof getActiveTrigger>[0]>, EMentionTrigger | null, string | null]>([
    ['@al', {}, EMentionTrigger.User, 'al'],
    ['@al :sm', {}, EMentionTrigger.Emoji, 'sm'],
    [':sm @al', {}, EMentionTrigger.User, 'al'],
    ['#', {}, null, null],
    ['##', {}, null, null],
    ['@a #', {}, EMentionTrigger.User, 'a #'],
    [':sm', { emojiLoaded: false }, null, null],
    ['hi :party:', {}, null, null],
    ['/run @al', {}, EMentionTrigger.User, 'al'],
    ['/run @al', { slashMenuOpen: true }, EMentionTrigger.Connector, 'run @al'],
    ['plain text', {}, null, null],
  ])('%j %j -> %s', (text, extra, trigger, keyword) => {
    const result = active(text, extra);
    expect(result?.trigger ?? null).toBe(trigger);
    if (keyword !== null) expect(result?.keyword).toBe(keyword);
  });

  it('matches slash actions by a case-insensitive substring', () => {
    expect(['/devconfig', '/codex', '/claude'].filter((name) => matchesSlashAction(name, 'C'))).toEqual(['/devconfig', '/codex', '/claude']);
    expect(['/devconfig', '/codex', '/claude'].filter((name) => matchesSlashAction(name, 'cl'))).toEqual(['/claude']);
  });

  it.each<[EMentionTrigger, { id: string; name: string }, string]>([
    [EMentionTrigger.User, { id: 'u1', name: 'Alice' }, '{@}[Alice](u1) '],
    [EMentionTrigger.File, { id: '/docs/a.md', name: 'a.md' }, '{+}[a.md](/docs/a.md) '],
    [EMentionTrigger.Channel, { id: 'c1', name: ' [general] ' }, '{#}[general](c1) '],
    [EMentionTrigger.Connector, { id: 'k1', name: 'Drive\n[beta]' }, '{/}[Drivebeta](k1) '],
    [EMentionTrigger.Emoji, { id: 'smile', name: '😄' }, '😄'],
  ])('%s inserts %j as %j', (trigger, choice, text) => {
    expect(insertionFor(trigger, choice)).toBe(text);
  });

  it('channel labels lose square brackets and outer spaces', () => {
    expect(toChannelLabel('  [dev] ops ')).toBe('dev ops');
  });
});

describe('suggestion lists', () => {
  const people: MentionCandidate[] = [
    { id: 'p1', name: 'Alice', type: 'user' },
    { id: 'p2', name: 'Alan', type: 'WS' },
    { id: 'p1', name: 'Alice again', type: 'user' },
    { id: 'agent', name: 'Corvessa', type: 'WS' },
    { id: 'c@x.io', name: 'Cleo', type: 'CONTACT', email: 'c@x.io' },
  ];

  it('lists matching special mentions first, then each person once, marking outsiders but never the agent', () => {
    const items = buildUserSuggestions('AL', people, 'agent');
    expect(items.map((i) => i.id)).toEqual(['all', 'p1', 'p2', 'agent', 'c@x.io']);
    expect(items.find((i) => i.id === 'p2')?.notInRoom).toBe(true);
    expect(items.find((i) => i.id === 'agent')?.notInRoom).toBeUndefined();
    expect(items.find((i) => i.id === 'c@x.io')?.isContact).toBe(true);
    expect(buildUserSuggestions('', [], 'agent').map((i) => i.id)).toEqual(['here', 'all']);
    expect(buildUserSuggestions('x', [], 'agent')).toEqual([]);
  });

  it('files leave out the root and match the path, with the parent folder', () => {
    const files = buildFileSuggestions(
      [{ path: '/' }, { path: '' }, { path: '/Docs/Report.pdf' }, { path: '/notes.md' }, { path: '/docs/old/report-v1.pdf', name: 'Report v1' }],
      'REPORT',
    );
    expect(files).toEqual([
      { id: '/Docs/Report.pdf', name: 'Report.pdf', folder: '/Docs' },
      { id: '/docs/old/report-v1.pdf', name: 'Report v1', folder: '/docs/old' },
    ]);
  });

  it('channels come from the search reply with trimmed names', () => {
    expect(buildChannelSuggestions({ channels: [{ channelId: 'c1', channelName: '[ops] ', memberCount: 3 }, { id: 'c2', name: 'dev' }, { name: 'no id' }] })).toEqual([
      { id: 'c1', name: 'ops', memberCount: 3, section: undefined, isDm: undefined, isThread: undefined },
      { id: 'c2', name: 'dev', memberCount: undefined, section: undefined, isDm: undefined, isThread: undefined },
    ]);
  });
});

describe('useSearchRoomMentions', () => {
  let calls: URL[] = [];
  const users = Array.from({ length: 5 }, (_, i) => ({ id: `u${i}`, name: `Person ${i}`, type: 'user' }));

  beforeEach(() => {
    jest.useFakeTimers();
    calls = [];
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
      calls.push(new URL(input));
      return { status: 200, ok: true, text: async () => JSON.stringify({ users }) };
    });
  });
  afterEach(() => jest.useRealTimers());

  it('"@" alone: here, all and five people from one search with limit 5, sent 300 ms after the last key', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result, rerender } = renderHook(({ q }) => buildUserSuggestions(q ?? '', useSearchRoomMentions('room-1', 'ws-1', q).candidates), {
      wrapper,
      initialProps: { q: 'a' as string | null },
    });
    await act(async () => {
      jest.advanceTimersByTime(200);
    });
    rerender({ q: '' });
    await act(async () => {
      jest.advanceTimersByTime(299);
    });
    expect(calls).toHaveLength(0);
    await act(async () => {
      jest.advanceTimersByTime(1);
    });
    await act(async () => {
      await jest.runOnlyPendingTimersAsync();
    });
    expect(calls).toHaveLength(1);
    expect(calls[0].pathname).toBe('/api/v1/channels/room-1/mentions/search');
    expect(Object.fromEntries(calls[0].searchParams)).toEqual({ workspace_id: 'ws-1', q: '', limit: '5' });
    expect(result.current.map((i) => i.name)).toEqual(['here', 'all', 'Person 0', 'Person 1', 'Person 2', 'Person 3', 'Person 4']);
  });
});

describe('people to add after a send', () => {
  const UUID_A = '11111111-1111-4111-8111-111111111111';
  const UUID_B = '22222222-2222-4222-8222-222222222222';
  const ME = '33333333-3333-4333-8333-333333333333';
  const AGENT = '00000000-0000-0000-0000-000000000001';
  const sent = `{@}[here](here) hi {@}[Ann](${UUID_A}) {@}[Bo](${UUID_B}) {@}[Corvessa](${AGENT}) {@}[Dee](dee@x.io) {@}[](${ME}) {@}[Ann](${UUID_A})`;

  const members = new Set([UUID_B, ME]);
  const deps = (lookup: Partial<PeopleLookupPort> = {}) => ({
    getRoomMember: jest.fn(async (_room: string, id: string): Promise<RoomMember | null> => (members.has(id) ? { userId: id } : null)),
    people: {
      searchWorkspaceMembers: jest.fn(async ({ name }: { name: string }) => (name === 'Ann' ? [{ userId: UUID_A, name: 'Ann', email: 'ann@x.io' }, { userId: 'other', name: 'Ann B' }] : [])),
      searchContacts: jest.fn(async ({ name }: { name: string }) =>
        name === 'Ann' ? [{ email: 'ANN@x.io', name: 'Ann', linkedUserId: UUID_A }] : name === 'Dee' ? [{ email: 'dee@x.io', name: 'Dee' }, { email: 'z@x.io', name: 'Dee Z' }] : [],
      ),
      ...lookup,
    },
  });

  it('takes the labelled mentions once each, without here and all', () => {
    expect(mentionedPeople(sent).map((m) => m.name)).toEqual(['Ann', 'Bo', 'Corvessa', 'Dee']);
  });

  const channel = { isDm: false, membershipPolicy: EChannelMembershipPolicy.SubscribersOnly, workspaceId: 'ws' };

  it.each([
    [
      'a direct message: people outside the conversation',
      { isDm: true, canonicalName: `dm:${ME}:${UUID_B}` },
      { members: [], contacts: [], unaddable: ['Ann', 'Corvessa', 'Dee'] },
    ],
    [
      'a room following the workspace: non-members among UUIDs, never the agent',
      { ...channel, membershipPolicy: EChannelMembershipPolicy.WorkspaceMembership, ownershipLevel: 'MEMBER' },
      { members: [], contacts: [], unaddable: ['Ann'] },
    ],
    [
      'a member of another room: workspace members by exact id, contacts once per e-mail not offered',
      { ...channel, ownershipLevel: 'MEMBER' },
      { members: ['Ann'], contacts: ['dee@x.io'], unaddable: [] },
    ],
    ['a guest of another room: everyone outside is unaddable', { ...channel, ownershipLevel: 'GUEST' }, { members: [], contacts: [], unaddable: ['Ann', 'Dee'] }],
  ])('%s', async (_, room, expected) => {
    const result = await resolveUserMentions({ roomId: 'r', room, currentUserId: ME, mentions: mentionedPeople(sent) }, deps());
    expect({
      members: result.members.map((m) => m.name),
      contacts: result.contacts.map((c) => c.email),
      unaddable: result.unaddable.map((u) => u.name),
    }).toEqual(expected);
  });

  it('looks nobody up when everyone mentioned is a member', async () => {
    const d = deps();
    const result = await resolveUserMentions({ roomId: 'r', room: { ...channel, ownershipLevel: 'OWNER' }, currentUserId: ME, mentions: mentionedPeople(`{@}[Bo](${UUID_B})`) }, d);
    expect(result).toEqual({ members: [], contacts: [], unaddable: [] });
    expect(d.people.searchWorkspaceMembers).not.toHaveBeenCalled();
  });
});

describe('slash menu connectors', () => {
  const mcp = (name: string, extra: Record<string, unknown> = {}) => ({ id: name, name, url: `https://${name}.example/mcp`, kind: 'custom' as const, enabled: true, trusted: true, ...extra });
  const catalog = {
    customMcp: [mcp('zeta'), mcp('alpha'), mcp('off', { enabled: false }), mcp('untrusted', { trusted: false }), mcp('plug', { pluginId: 'p', connected: false })],
    integrations: [
      { id: 'none', name: 'Notion', connectors: [] },
      { id: 'sick', name: 'Asana', connectors: [{ id: 's1', name: 'main', unhealthy: true }] },
      { id: 'drive', name: 'Drive', connectors: [{ id: 'd1', name: 'work' }, { id: 'd2', name: 'home', unhealthy: true }, { id: 'd3', name: 'team' }] },
      { id: 'gh', name: 'GitHub', connectors: [{ id: 'g1', name: 'org' }] },
    ],
  };

  it('orders custom connections by name, then integrations by state and name; only healthy connectors are choosable', () => {
    const rows = connectorRows(catalog, '', new Set(['drive']));
    expect(rows.map((r) => `${r.kind}:${r.name}`)).toEqual([
      'mcp:alpha',
      'mcp:zeta',
      'group:Drive',
      'connector:Drive (work)',
      'connector:Drive (team)',
      'connector:GitHub',
      'reconnect:Asana',
      'add:Notion',
    ]);
    expect(connectorRows(catalog, '', new Set()).filter((r) => r.selectable).map((r) => r.id)).toEqual(['alpha', 'zeta', 'g1']);
  });

  it('filters custom connections by name, address and kind', () => {
    expect(connectorRows(catalog, 'custom mcp', new Set()).filter((r) => r.kind === 'mcp').map((r) => r.id)).toEqual(['alpha', 'zeta']);
    expect(connectorRows(catalog, 'zeta.example', new Set()).map((r) => r.id)).toEqual(['zeta']);
  });
});

describe('connector mention targets', () => {
  const mcp = (id: string, iconUrl: string | null, detailsUrl: string | null) => ({ id, name: id, url: 'https://x.example/mcp', kind: 'custom' as const, enabled: true, trusted: true, iconUrl, detailsUrl });
  const catalog: ConnectorCatalog = {
    customMcp: [
      mcp('web', 'https://cdn.example/web.png', 'https://docs.example/web'),
      mcp('route', 'data:image/png;base64,iVBORw0KGgo=', '/settings/connectors/route'),
      mcp('hostile', 'javascript:alert(1)', 'javascript:alert(1)'),
      mcp('sneaky', 'data:text/html,<b>x</b>', '//evil.example/page'),
      mcp('unknown-route', 'blob:https://app.example/1', '/nowhere/at/all'),
      mcp('bare', null, null),
      mcp('padded', '  https://cdn.example/p.png ', ' https://docs.example/p\\x'),
    ],
    integrations: [{ id: 'gh', name: 'GitHub', connectors: [{ id: 'g1', name: 'org', iconUrl: 'https://cdn.example/gh.svg', detailsUrl: 'http://docs.example/gh' }] }],
  };

  it.each<[string, string, { iconUrl?: string; detailsUrl?: string } | undefined]>([
    ['a web icon and page', 'web', { iconUrl: 'https://cdn.example/web.png', detailsUrl: 'https://docs.example/web' }],
    ['inline image data and an app route', 'route', { iconUrl: 'data:image/png;base64,iVBORw0KGgo=', detailsUrl: '/settings/connectors/route' }],
    ['script addresses are dropped', 'hostile', { iconUrl: undefined, detailsUrl: undefined }],
    ['inline non-image data and a protocol-relative page are dropped', 'sneaky', { iconUrl: undefined, detailsUrl: undefined }],
    ['a blob icon, but a path that is no route of the app', 'unknown-route', { iconUrl: 'blob:https://app.example/1', detailsUrl: undefined }],
    ['neither given', 'bare', { iconUrl: undefined, detailsUrl: undefined }],
    ['trimmed; a page with a backslash is dropped', 'padded', { iconUrl: 'https://cdn.example/p.png', detailsUrl: undefined }],
    ["an integration's connector, by the connector's id", 'g1', { iconUrl: 'https://cdn.example/gh.svg', detailsUrl: 'http://docs.example/gh' }],
    ['the integration id itself names no connector', 'gh', undefined],
    ['an id not in the catalogue', 'missing', undefined],
    ['an empty id', '', undefined],
  ])('%s', (_name, id, expected) => {
    expect(findConnectorMentionTarget(catalog, id)).toEqual(expected);
  });
});
