import {
  EEnterKeyBehavior,
  buildNewMessageEvent,
  countRichPlainLength,
  createEphemeralIdGenerator,
  decideComposerKey,
  expandedInputHeight,
  extractUserMentions,
  inputHeightFor,
  insertWithinLimit,
  maxHeightReached,
  moveHighlight,
  plainChangeAllowed,
  richEditAllowed,
  type ComposerKeyAction,
  type ComposerKeyEvent,
  type SuggestionKind,
} from '.';

describe('generateEphemeralId', () => {
  test('ids of one millisecond count up from 0000; the counter restarts when the clock moves', () => {
    const times = [1700000000000, 1700000000000, 1700000000000, 1700000000001, 1700000000001];
    let n = 0;
    const next = createEphemeralIdGenerator({ now: () => times.shift()!, uuid: () => `uuid-${++n}` });
    expect([next(), next(), next(), next(), next()]).toEqual([
      '1700000000000-0000-uuid-1',
      '1700000000000-0001-uuid-2',
      '1700000000000-0002-uuid-3',
      '1700000000001-0000-uuid-4',
      '1700000000001-0001-uuid-5',
    ]);
  });

  test('the default generator ends in a version-4 UUID', () => {
    const next = createEphemeralIdGenerator();
    expect(next()).toMatch(/^\d+-\d{4}-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

describe('extractUserMentions', () => {
  test.each([
    ['people in stored form, in order', 'hi {@}[Priya Nair](u-1) and {@}[Jonas](u-2)', [{ name: 'Priya Nair', id: 'u-1' }, { name: 'Jonas', id: 'u-2' }]],
    ['other triggers, empty labels and empty ids are left out', '{+}[a.txt](/a.txt) {#}[general](c-1) {@}[](u-3) {@}[X]()', undefined],
    ['plain text has none', 'mail me at @priya', undefined],
  ])('%s', (_, text, expected) => {
    expect(extractUserMentions(text)).toEqual(expected);
  });
});

describe('lengths', () => {
  test.each([
    ['text counts its characters', [{ leaves: [{ kind: 'text' as const, text: 'hello' }] }], 5],
    ['every block after the first adds one', [{ leaves: [{ kind: 'text' as const, text: 'ab' }] }, { leaves: [] }, { leaves: [{ kind: 'text' as const, text: 'c' }] }], 5],
    ['a custom emoji counts its shortcode, other leaves one', [{ leaves: [{ kind: 'emoji' as const, shortcode: ':party:' }, { kind: 'other' as const }] }], 8],
    ['an astral emoji counts two', [{ leaves: [{ kind: 'text' as const, text: '😀' }] }], 2],
    ['an empty document is zero', [], 0],
  ])('%s', (_, blocks, expected) => {
    expect(countRichPlainLength(blocks)).toBe(expected);
  });

  test('rich edits past 60000 are refused only when they grow the text', () => {
    expect(richEditAllowed(59999, 60000)).toBe(true);
    expect(richEditAllowed(60000, 60001)).toBe(false);
    expect(richEditAllowed(60005, 60002)).toBe(true);
  });

  test('the plain field cuts insertions at 64000 and refuses growing changes past it', () => {
    const full = 'a'.repeat(63998);
    expect(insertWithinLimit(full, 'xyz')).toEqual({ text: `${full}xy`, caret: 64000 });
    expect(insertWithinLimit('a'.repeat(64000), 'q', 10, 12).text.length).toBe(63999);
    // Half of a surrogate pair is never left at the cut.
    expect(insertWithinLimit('a'.repeat(63999), '😀').text).toBe('a'.repeat(63999));
    expect(plainChangeAllowed('a'.repeat(64000), 'a'.repeat(64001))).toBe(false);
    expect(plainChangeAllowed('a'.repeat(64002), 'a'.repeat(64001))).toBe(true);
  });
});

describe('heights', () => {
  test.each([
    [10, 36, false],
    [60, 60, false],
    [131, 131, true],
    [500, 132, true],
  ])('content %d px gives %d px (maximum reached: %s)', (content, height, reached) => {
    expect(inputHeightFor(content)).toBe(height);
    expect(maxHeightReached(content)).toBe(reached);
  });

  test('the expanded field fills the viewport less 200 px and the accessories, never below 36 px', () => {
    expect(expandedInputHeight(900, 50)).toBe(650);
    expect(expandedInputHeight(220)).toBe(36);
  });
});

describe('decideComposerKey', () => {
  const key = (k: string, mods: Partial<ComposerKeyEvent> = {}): ComposerKeyEvent => ({ key: k, ...mods });
  const send = EEnterKeyBehavior.Send;
  const newline = EEnterKeyBehavior.Newline;
  test.each<[string, ComposerKeyEvent, EEnterKeyBehavior, SuggestionKind | null, ComposerKeyAction]>([
    ['Enter sends', key('Enter'), send, null, 'send'],
    ['Shift+Enter is a new line', key('Enter', { shiftKey: true }), send, null, 'newline'],
    ['with "newline" Enter is a new line', key('Enter'), newline, null, 'newline'],
    ['with "newline" Ctrl+Enter sends', key('Enter', { ctrlKey: true }), newline, null, 'send'],
    ['with "newline" Cmd+Enter sends', key('Enter', { metaKey: true }), newline, null, 'send'],
    ['Enter while composing never sends', key('Enter', { isComposing: true }), send, null, null],
    ['Enter with key code 229 never sends', key('Enter', { keyCode: 229 }), send, null, null],
    ['Ctrl+Enter while composing with "newline" never sends', key('Enter', { ctrlKey: true, isComposing: true }), newline, null, null],
    ['a popover takes Enter', key('Enter'), send, 'mention', 'select'],
    ['a popover takes Escape', key('Escape'), send, 'mention', 'close'],
    ['ArrowDown moves the highlight', key('ArrowDown'), send, 'emoji', 'move-down'],
    ['ArrowUp moves the highlight', key('ArrowUp'), send, 'emoji', 'move-up'],
    ['Tab selects a connector', key('Tab'), send, 'connector', 'select'],
    ['Tab does not select a person', key('Tab'), send, 'mention', null],
    ['Shift+Enter in a popover is a new line', key('Enter', { shiftKey: true }), send, 'mention', 'newline'],
    ['Alt+Enter is left alone in the slash menu', key('Enter', { altKey: true }), send, 'slash', null],
    ['a popover ignores keys while composing', key('Enter', { isComposing: true }), send, 'mention', null],
    ['other keys do nothing', key('a'), send, null, null],
  ])('%s', (_, event, behavior, suggestion, expected) => {
    expect(decideComposerKey(event, { enterKeyBehavior: behavior, suggestion })).toBe(expected);
  });

  test('the highlight wraps at both ends', () => {
    expect(moveHighlight(2, 3, 'move-down')).toBe(0);
    expect(moveHighlight(0, 3, 'move-up')).toBe(2);
    expect(moveHighlight(-1, 3, 'move-down')).toBe(0);
    expect(moveHighlight(0, 0, 'move-down')).toBe(-1);
  });
});

describe('buildNewMessageEvent', () => {
  test('a room send: connectors on, no broadcast outside a thread, no mentions key when there are none', () => {
    expect(buildNewMessageEvent({ message: 'hi', originalMessageId: 'id-1', filePaths: ['/a.txt'], isBroadcast: true })).toEqual({
      type: 'send_message',
      message: 'hi',
      originalMessageId: 'id-1',
      filePaths: ['/a.txt'],
      enableConnectors: true,
      isBroadcast: false,
      draftSyncEnabled: false,
      draftRevision: null,
    });
  });

  test('a thread reply with broadcast, mentions, a skill, draft sync and screen extras', () => {
    const event = buildNewMessageEvent(
      {
        message: 'hey {@}[Priya](u-1)',
        originalMessageId: 'id-2',
        filePaths: [],
        mentions: [{ name: 'Priya', id: 'u-1' }],
        threadRootId: 'root-1',
        isBroadcast: true,
        draftSyncEnabled: true,
        draftRevision: 7,
        extra: { dmUserIds: ['u-9'], isDm: true },
      },
      { skillId: 'skill-1', skillDraft: { steps: 1 } },
    );
    expect(event).toMatchObject({
      threadRootId: 'root-1',
      isBroadcast: true,
      mentions: [{ name: 'Priya', id: 'u-1' }],
      skillId: 'skill-1',
      skillDraft: { steps: 1 },
      draftSyncEnabled: true,
      draftRevision: 7,
      dmUserIds: ['u-9'],
      isDm: true,
    });
  });
});
