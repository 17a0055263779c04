import { creationDraft, type EditorDraft } from './draft';
import { intervalSecondsOf } from './fieldValues';
import { draftProblems } from './problems';

const NOW = new Date('2026-03-02T08:00:00Z');

const valid = (patch: Partial<EditorDraft> = {}): EditorDraft => ({
  ...creationDraft({ now: NOW, timezone: 'Europe/Berlin', destination: { channelId: 'c1' } }),
  text: 'Summarise the week',
  ...patch,
});

describe('what keeps a draft from saving', () => {
  const long = 'é'.repeat(8193); // 16 386 bytes of UTF-8
  const remote = { provider: 'codex', machineId: 'm', root: '/src', checkout: 'root' as const };
  it.each<[string, Partial<EditorDraft>, string[]]>([
    ['a valid draft', {}, []],
    ['blank text without attachments', { text: '  ' }, ['text']],
    ['blank text with an attachment', { text: '', contentIds: ['f1'], attachmentsChannelId: 'c1' }, []],
    ['attachments moved to another room', { contentIds: ['f1'], attachmentsChannelId: 'c9' }, ['attachmentsMoved']],
    ['a remote prompt over 16 KiB', { remote, text: long }, ['remoteTooLong']],
    ['a remote prompt of exactly 16 KiB', { remote, text: 'a'.repeat(16384) }, []],
    ['attachments on a remote run', { remote, contentIds: ['f1'], attachmentsChannelId: 'c1' }, ['remoteAttachments']],
    ['no room for an existing conversation', { destination: { kind: 'existing', channelId: null, threadRootId: null, threadQuery: '', threadWindowHours: '' } }, ['destination']],
    ['matching without words', { destination: { kind: 'match', channelId: 'c1', threadRootId: null, threadQuery: ' ', threadWindowHours: '' } }, ['matchWords']],
    ['an interval that is not whole seconds', { preset: 'interval', intervalMinutes: '0.01' }, ['interval']],
    ['a zero interval', { preset: 'interval', intervalMinutes: '0' }, ['interval']],
    ['an unknown time zone', { timezone: 'Mars/Olympus' }, ['timezone']],
    ['a start in the hour clocks skip', { repeat: false, onceAt: '2026-03-29T02:30' }, ['timezone']],
    ['a custom every above 366', { preset: 'custom', calendarEvery: '367' }, ['calendarEvery']],
    ['a run limit of zero', { endRule: 'count', maxRuns: '0' }, ['maxRuns']],
  ])('%s', (_name, patch, expected) => {
    expect(draftProblems(valid(patch))).toEqual(expected);
  });

  it('wants a run limit above the runs already posted, unless it is the saved one', () => {
    const draft = valid({ endRule: 'count', maxRuns: '4' });
    expect(draftProblems(draft, { scheduledRuns: 4 })).toEqual(['maxRuns']);
    expect(draftProblems(draft, { scheduledRuns: 4, savedMaxRuns: 4 })).toEqual([]);
    expect(draftProblems(valid({ endRule: 'count', maxRuns: '5' }), { scheduledRuns: 4 })).toEqual([]);
  });

  it('takes minutes that make whole seconds', () => {
    expect([intervalSecondsOf('15'), intervalSecondsOf('0.5'), intervalSecondsOf('1.001'), intervalSecondsOf('-1')]).toEqual([900, 30, null, null]);
  });
});
