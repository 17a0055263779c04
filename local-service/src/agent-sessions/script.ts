import { growingPrefixes } from '../chat/agentAnswers';

import type { OutputFile } from './session';

// What the scripted agent does in a task: a plan, some research, one question, a saved file and the answer. Each
// step streams its items (as the gateway sends them: `content` and snake_case fields) and ends as one output.

export interface StreamItem {
  content: string;
  msg_type?: string;
  [key: string]: unknown;
}

export interface ToolStep {
  kind: 'tool';
  label: string;
  tool: string;
  args: string;
  result: string;
  todos?: { content: string; status: string }[];
  text: (notes: string[]) => string;
  file?: (title: string, answer: string) => OutputFile;
}

export interface QuestionStep {
  kind: 'question';
  text: string;
  options: string[];
}

export interface AnswerStep {
  kind: 'answer';
  text: (title: string, answer: string, notes: string[]) => string;
}

export type ScriptStep = ToolStep | QuestionStep | AnswerStep;

export const ROUTING_RATIONALE = 'This needs a few steps and a file, so I am working on it as a task.';

const noted = (notes: string[]) => (notes.length ? `\n\nTaking your direction into account: ${notes.map((n) => `“${n}”`).join(', ')}.` : '');

const escapeMarkdown = (text: string) => text.replace(/[\\*_`[\]<>#|]/g, '\\$&');

function planFile(title: string, answer: string): OutputFile {
  const body = [
    `# ${title}`,
    '',
    `Target: **${answer}**`,
    '',
    '| When | What | Who |',
    '|---|---|---|',
    '| Two days before | Freeze copy and screenshots | Design |',
    '| One day before | Go/no-go on the real dashboard | Product |',
    '| Launch day, 14:00 | Publish and announce | Everyone |',
    '| Day after | First metrics and a short retro | Product |',
    '',
  ].join('\n');
  return { id: 'launch-plan', name: 'launch-plan.md', mime: 'text/markdown', body };
}

export const TASK_SCRIPT: readonly ScriptStep[] = [
  {
    kind: 'tool',
    label: 'Planning',
    tool: 'todo_write',
    args: 'Break the request into steps',
    result: '3 steps planned',
    todos: [
      { content: 'Gather what the team already decided', status: 'in_progress' },
      { content: 'Check the open question', status: 'pending' },
      { content: 'Write the plan up as a file', status: 'pending' },
    ],
    text: (notes) => `I split the work into three steps: gather what the team already decided, check one open question with you, then write the plan up.${noted(notes)}`,
  },
  {
    kind: 'tool',
    label: 'Researching',
    tool: 'web_fetch',
    args: 'https://www.plainlanguage.gov/guidelines/',
    result: 'Read 1 page',
    text: (notes) => `I read the plain-language guidance and the decisions in this conversation; the go/no-go and the press kit are the fixed points.${noted(notes)}`,
  },
  {
    kind: 'question',
    text: 'Which launch day should the plan aim for?',
    options: ['Thursday', 'Friday', 'Next Monday'],
  },
  {
    kind: 'tool',
    label: 'Drafting',
    tool: 'file_io',
    args: 'Write launch-plan.md',
    result: 'Saved launch-plan.md',
    text: (notes) => `The plan is drafted and saved as launch-plan.md.${noted(notes)}`,
    file: planFile,
  },
  {
    kind: 'answer',
    text: (title, answer, notes) =>
      [
        `Done: **${escapeMarkdown(title)}**, aimed at **${escapeMarkdown(answer)}**.`,
        '',
        '1. **Two days before**: freeze copy and screenshots.',
        '2. **One day before**: go/no-go on the real dashboard.',
        '3. **Launch day**: publish at 14:00 and announce.',
        '4. **Day after**: first metrics and a short retro.',
        '',
        `The full plan is in launch-plan.md.${noted(notes)}`,
      ].join('\n'),
  },
];

/** The items a tool step ends with. */
export function toolItems(step: ToolStep, notes: string[]): StreamItem[] {
  const items: StreamItem[] = [
    { content: step.label, msg_type: 'step_start', is_complete: true },
    { content: '', msg_type: 'tool_use', name: step.tool, args_summary: step.args, is_complete: true },
    { content: '', msg_type: 'tool_result', name: step.tool, result_summary: step.result, is_error: false, is_complete: true },
  ];
  if (step.todos) items.push({ content: '', msg_type: 'step_update', todos: step.todos.map((t) => ({ ...t })), is_complete: true });
  items.push({ content: step.text(notes), msg_type: 'step_update', is_complete: true });
  items.push({ content: '', msg_type: 'step_end', is_complete: true });
  return items;
}

/**
 * The frames a step streams: each holds every item of the step so far, the growing text item last. The last
 * frame is the step's whole output.
 */
export function stepFrames(items: StreamItem[], chunks: number): StreamItem[][] {
  const frames: StreamItem[][] = [];
  items.forEach((item, index) => {
    const done = items.slice(0, index);
    const grows = typeof item.content === 'string' && item.content.length > 0 && (item.msg_type === 'step_update' || item.msg_type === 'answer');
    if (!grows) {
      frames.push([...done, item]);
      return;
    }
    const parts = growingPrefixes(item.content, chunks);
    parts.forEach((part, i) => frames.push([...done, { ...item, content: part, is_complete: i === parts.length - 1 }]));
  });
  return frames;
}

/** A streamed item as a stored message item: text in `text`, tool lines written out. */
export function storedItem(item: StreamItem, index: number): { type: string; text: string; stream_index: number; [key: string]: unknown } {
  const { content, ...rest } = item;
  let text = content;
  if (!text && item.msg_type === 'tool_use') text = `${String(item.name)}: ${String(item.args_summary)}`;
  if (!text && item.msg_type === 'tool_result') text = `${String(item.name)}: ${item.is_error ? 'Error — ' : ''}${String(item.result_summary)}`;
  if (!text && Array.isArray(item.todos)) {
    const todos = item.todos as { content: string; status: string }[];
    text = todos.map((t) => (t.status === 'completed' ? `[x] ~~${t.content}~~` : t.status === 'in_progress' ? `[>] ${t.content}` : `[ ] ${t.content}`)).join('\n');
  }
  return { type: 'text', text, stream_index: index, ...rest };
}

/**
 * The room's stored answer of a task that ended: a question is no longer open there, so it reads as a line of
 * activity, with the answer it got (`answer_given` marks it in the run's items).
 */
export function settledRoomItems(items: StreamItem[]): StreamItem[] {
  const answers = new Map(items.filter((i) => i.msg_type === 'answer_given').map((i) => [i.question_id, i.content]));
  return items
    .filter((item) => item.msg_type !== 'answer_given')
    .map((item) => {
      if (item.msg_type !== 'ask_user') return item;
      const answer = answers.get(item.question_id);
      return { content: answer ? `${item.content} ${answer}` : item.content, msg_type: 'step_update', is_complete: true };
    });
}
