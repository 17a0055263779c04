import { EMessageType, type ContentItem } from '@/lib/messages';
import { chunkMessageContent } from './chunks';
import { groupSteps, splitMessageSteps, stepGroupActionsLabel, stepGroupStatus } from './steps';

const item = (msgType: string | undefined, value = '', extra: Partial<ContentItem> = {}): ContentItem => ({
  type: EMessageType.Text,
  text: value,
  ...(msgType ? { msgType } : {}),
  ...extra,
});
const steps = (...content: ContentItem[]) => splitMessageSteps(chunkMessageContent(content));

describe('splitMessageSteps', () => {
  it('sorts chunks into pre-step, steps with their items and inter-step text, and post-step', () => {
    const result = steps(
      item(undefined, 'Let me look.'),
      item('step_start', 'Search'),
      item('step_update', 'query 1'),
      item('step_end'),
      item(undefined, 'Found it, now reading.'),
      item('step_start', ''),
      item('step_failed'),
      item('answer', 'Done.'),
    );
    expect(result.preStep.map((c) => c.kind === 'text' && c.text)).toEqual(['Let me look.']);
    expect(result.steps).toEqual([
      expect.objectContaining({ summary: 'Search', isComplete: true, isFailed: false, items: [expect.objectContaining({ text: 'query 1' })], interStep: [expect.objectContaining({ text: 'Found it, now reading.' })] }),
      expect.objectContaining({ summary: 'Working...', isComplete: true, isFailed: true, items: [], interStep: [] }),
    ]);
    expect(result.postStep).toEqual([expect.objectContaining({ msgType: 'answer', text: 'Done.' })]);
  });

  it('leaves a step still running open with what came after its start', () => {
    const result = steps(item('step_start', 'Run'), item('step_update', 'half way'));
    expect(result.steps).toEqual([expect.objectContaining({ isComplete: false, items: [expect.objectContaining({ text: 'half way' })] })]);
    expect(result.postStep).toEqual([]);
  });

  it('has no steps for plain content', () => {
    expect(steps(item(undefined, 'a'), { type: EMessageType.Code, code: 'x' })).toEqual({
      preStep: [expect.objectContaining({ text: 'a' }), expect.objectContaining({ kind: 'code' })],
      steps: [],
      postStep: [],
    });
  });
});

describe('groupSteps', () => {
  it('three steps with text after the second give two rows, the first of two actions', () => {
    const groups = groupSteps(
      steps(
        item('step_start', 'One'),
        item('step_end'),
        item('step_start', 'Two'),
        item('step_end'),
        item(undefined, 'Between'),
        item('step_start', 'Three'),
        item('step_end'),
      ).steps,
    );
    expect(groups.map((g) => [g.summary, g.count, stepGroupActionsLabel(g)])).toEqual([
      ['Two', 2, '2 actions'],
      ['Three', 1, null],
    ]);
    expect(groups[0].interStep).toEqual([expect.objectContaining({ text: 'Between' })]);
    expect(groups[0].hasDetails).toBe(true);
    expect(groups[1].hasDetails).toBe(false);
  });

  it('lifts questions out of the details and counts them as none', () => {
    const [group] = groupSteps(steps(item('step_start', 'Ask'), item('ask_user', 'Which?', { questionId: 'q' }), item('step_end')).steps);
    expect(group.questions).toEqual([expect.objectContaining({ questionId: 'q' })]);
    expect(group.hasDetails).toBe(false);
  });

  it.each([
    ['all done', [['step_end'], ['step_end']], true, 'completed'],
    ['one still running while working', [['step_end'], []], true, 'running'],
    ['one unfinished after work', [['step_end'], []], false, 'idle'],
    ['the last failed', [['step_end'], ['step_failed']], false, 'failed'],
    ['an earlier one failed', [['step_failed'], ['step_end']], false, 'idle'],
  ])('a group is %s', (_name, ends, working, status) => {
    const content = ends.flatMap(([end], i) => [item('step_start', `s${i}`), ...(end ? [item(end)] : [])]);
    const [group] = groupSteps(steps(...content).steps);
    expect(group.count).toBe(2);
    expect(stepGroupStatus(group, working)).toBe(status);
  });
});
