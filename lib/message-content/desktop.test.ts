import { EMessageType, type ContentItem } from '@/lib/messages';
import { chunkMessageContent } from './chunks';
import { desktopActivityTitle, isDesktopReceipt } from './desktop';
import { groupSteps, splitMessageSteps } from './steps';

const item = (msgType: string | undefined, value = ''): ContentItem => ({ type: EMessageType.Text, text: value, ...(msgType ? { msgType } : {}) });
const steps = (...content: ContentItem[]) => splitMessageSteps(chunkMessageContent(content)).steps;

describe('desktop activity', () => {
  it.each([
    ['computer_act', true],
    ['computer_observe: screen', true],
    ['Using the computer', true],
    ['computer_actually', false],
    ['Clicked Save', false],
  ])('%s is a receipt: %s', (text, expected) => {
    expect(isDesktopReceipt(text)).toBe(expected);
  });

  it('titles desktop steps and nothing else', () => {
    expect(desktopActivityTitle('computer_act')).toBe('Using the computer');
    expect(desktopActivityTitle('computer_observe', true)).toBe('Computer action interrupted');
    expect(desktopActivityTitle('Search the web')).toBeNull();
  });

  it('hides receipts, keeps other updates and collapses a run of quiet successful steps', () => {
    const result = steps(
      item('step_start', 'computer_observe'),
      item('step_update', 'computer_observe: took a screenshot'),
      item('step_end'),
      item('step_start', 'computer_act'),
      item('step_update', 'computer_act'),
      item('step_end'),
      item('step_start', 'computer_act'),
      item('step_update', 'computer_act: click'),
      item('step_update', 'Opened the settings'),
      item('step_end'),
      item('step_start', 'computer_act'),
      item('step_failed'),
    );
    expect(result.map((s) => [s.summary, s.items.map((c) => c.kind === 'text' && c.text)])).toEqual([
      ['Using the computer', []],
      ['Using the computer', ['Opened the settings']],
      ['Computer action interrupted', []],
    ]);
  });

  it('does not merge quiet steps across text shown between them', () => {
    const result = steps(item('step_start', 'computer_act'), item('step_end'), item(undefined, 'Looking closer'), item('step_start', 'computer_act'), item('step_end'));
    expect(result).toHaveLength(2);
    expect(groupSteps(result)).toHaveLength(2);
  });

  it('leaves steps alone when none is a desktop step', () => {
    const result = steps(item('step_start', 'Search'), item('step_update', 'computer_act'), item('step_end'));
    expect(result[0].summary).toBe('Search');
    expect(result[0].items).toHaveLength(1);
  });
});
