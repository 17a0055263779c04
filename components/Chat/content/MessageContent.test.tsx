import React from 'react';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';

import { MessageInputContextProvider, useMessageInputContext } from '@/components/Composer';
import { toastStore } from '@/components/kit';
import { ServerFeatureFlagContext } from '@/lib/flags';
import { ThemeProvider } from '@/lib/theme';
import { forgetRememberedAnswers } from '@/lib/message-content';
import { EMessageRole, type ContentItem, type Message } from '@/lib/messages';

import { MessageContent } from './MessageContent';
import { QuestionForm } from './QuestionForm';
import { useAskCorvessa } from './useAskCorvessa';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('@/components/overlays', () => ({ confirmExternalLink: jest.fn() }));
jest.mock('@/components/Layout/UserProfileProvider', () => ({ useOptionalUserProfile: () => null }));
jest.mock('@/components/Layout/ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws-active' }, isLoading: false }) }));
jest.mock('@/lib/rooms', () => ({
  ...jest.requireActual('@/lib/rooms'),
  roomDisplayName: (room: { name?: string }) => room.name,
  useGetRoomMeta: (roomId: string | null) => ({ data: roomId === 'c1' ? { id: 'c1', name: 'general' } : undefined }),
}));
const mockOpenAppLink = jest.fn();
jest.mock('@/lib/platform', () => ({ ...jest.requireActual('@/lib/platform'), openAppLink: (link: string) => mockOpenAppLink(link) }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));
jest.mock('katex', () => ({ renderToString: () => '<span class="katex">math</span>' }));
jest.mock('mermaid', () => ({ default: { initialize: jest.fn(), render: jest.fn(() => new Promise(() => undefined)) } }));

function withFlags(node: React.ReactNode, flags: Record<string, unknown> = {}) {
  return (
    <ThemeProvider>
      <ServerFeatureFlagContext.Provider value={{ data: { isInternal: false, flags, optIn: {} }, isLoaded: true } as never}>{node}</ServerFeatureFlagContext.Provider>
    </ThemeProvider>
  );
}

const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: 'text', text: value, ...extra });

function agentMessage(content: ContentItem[], extra: Partial<Message> = {}): Message {
  return { id: 'm1', role: EMessageRole.Assistant, content, timestamp: '2026-01-01T10:00:00Z', ...extra };
}

afterEach(() => {
  forgetRememberedAnswers();
  mockOpenAppLink.mockReset();
});

describe('QuestionForm', () => {
  const fields = [
    { type: 'text', name: 'title', label: 'Title', required: true },
    { type: 'number', name: 'count', label: 'Count', default: 2 },
    { type: 'toggle', name: 'notify', label: 'Notify', default: 'true' },
    { type: 'select', name: 'size', label: 'Size', options: [{ value: 's', label: 'Small', description: 'Fits in a pocket' }, 'Large'] },
    { type: 'radio', name: 'tone', label: 'Tone', options: ['Calm', 'Bold'], default: 'Calm' },
    { type: 'chips', name: 'tags', label: 'Tags', options: ['a', 'b', 'c'], default: 'a' },
    { type: 'date', name: 'when', label: 'When' },
  ];

  it('draws every supported field kind, needs the required ones and submits typed values as JSON', async () => {
    const onAnswer = jest.fn().mockResolvedValue(true);
    render(withFlags(<QuestionForm chunk={{ text: 'Set it up?', questionId: 'q1', fields: fields as never }} onAnswer={onAnswer} />));
    expect(screen.queryByText('When')).toBeNull();
    const submit = screen.getByTestId('question-submit');
    expect(submit.getAttribute('aria-disabled')).toBe('true');

    fireEvent.change(screen.getByTestId('question-field-title'), { target: { value: 'Launch' } });
    // Letters are refused by the number field; its value stays.
    fireEvent.change(screen.getByTestId('question-field-count'), { target: { value: '2x' } });
    fireEvent.change(screen.getByTestId('question-field-count'), { target: { value: '-1.5' } });
    fireEvent.click(screen.getByTestId('question-option-size-s'));
    expect(screen.getByText('Fits in a pocket')).toBeTruthy();
    fireEvent.click(screen.getByTestId('question-option-tone-Bold'));
    fireEvent.click(screen.getByTestId('question-option-tags-c'));
    fireEvent.click(screen.getByTestId('question-option-tags-a'));
    expect(screen.queryByTestId('question-option-size-custom')).toBeNull();

    fireEvent.click(screen.getByTestId('question-submit'));
    await screen.findByTestId('question-answered');
    expect(onAnswer).toHaveBeenCalledTimes(1);
    const [questionId, answer] = onAnswer.mock.calls[0];
    expect(questionId).toBe('q1');
    expect(JSON.parse(answer)).toEqual({ title: 'Launch', count: -1.5, notify: true, size: 's', tone: 'Bold', tags: ['c'] });
  });

  it('sends one answer at a time, and a confirmed answer stays when the row is drawn again', async () => {
    let accept!: (ok: boolean) => void;
    const onAnswer = jest.fn(() => new Promise<boolean>((resolve) => (accept = resolve)));
    const chunk = { text: 'Which one?', questionId: 'q2', options: ['Red', 'Blue'] };
    const first = render(withFlags(<QuestionForm chunk={chunk} onAnswer={onAnswer} />));
    fireEvent.click(screen.getByTestId('question-answer-Red'));
    fireEvent.click(screen.getByTestId('question-answer-Blue'));
    expect(onAnswer).toHaveBeenCalledTimes(1);
    await act(async () => accept(true));
    expect(screen.getByTestId('question-answered').textContent).toBe('You Answered: Red');
    first.unmount();

    render(withFlags(<QuestionForm chunk={chunk} onAnswer={onAnswer} />));
    expect(screen.getByTestId('question-answered').textContent).toBe('You Answered: Red');
  });

  it.each([
    ['a refusal', () => Promise.resolve(false), 'Answer was not accepted.'],
    ['an error with a message', () => Promise.reject(new Error('Wait for the current answer to be confirmed.')), 'Wait for the current answer to be confirmed.'],
    ['an error without one', () => Promise.reject(new Error('')), 'Answer was not accepted.'],
  ])('shows %s in the box and lets the user try again', async (_name, outcome, message) => {
    const onAnswer = jest.fn(outcome);
    render(withFlags(<QuestionForm chunk={{ text: 'Why?', questionId: 'q3' }} onAnswer={onAnswer} />));
    fireEvent.change(screen.getByTestId('question-free-answer'), { target: { value: 'Because' } });
    fireEvent.click(screen.getByTestId('question-send'));
    expect((await screen.findByTestId('question-error')).textContent).toBe(message);
    expect(screen.queryByTestId('question-answered')).toBeNull();
    expect(onAnswer).toHaveBeenCalledWith('q3', 'Because');
  });

  it('cuts the confirmed answer to 80 characters', async () => {
    const long = 'x'.repeat(100);
    render(withFlags(<QuestionForm chunk={{ text: 'Say?', questionId: 'q4' }} onAnswer={() => Promise.resolve(true)} />));
    fireEvent.change(screen.getByTestId('question-free-answer'), { target: { value: long } });
    fireEvent.click(screen.getByTestId('question-send'));
    expect((await screen.findByTestId('question-answered')).textContent).toBe(`You Answered: ${'x'.repeat(80)}...`);
  });

  it('step by step: one field at a time, "Custom" answers on choice fields', async () => {
    const onAnswer = jest.fn().mockResolvedValue(true);
    const stepFields = [
      { type: 'select', name: 'size', label: 'Size', options: ['S', 'M'], required: true },
      { type: 'text', name: 'note', label: 'Note' },
    ];
    render(withFlags(<QuestionForm chunk={{ text: 'Order', questionId: 'q5', fields: stepFields as never }} onAnswer={onAnswer} stepByStep />));
    expect(screen.queryByText('Note')).toBeNull();
    expect(screen.getByTestId('question-next').getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(screen.getByTestId('question-option-size-custom'));
    fireEvent.change(screen.getByTestId('question-custom-size'), { target: { value: 'XL' } });
    fireEvent.click(screen.getByTestId('question-next'));
    expect(screen.getByText('Note')).toBeTruthy();
    fireEvent.click(screen.getByTestId('question-submit'));
    await screen.findByTestId('question-answered');
    expect(JSON.parse(onAnswer.mock.calls[0][1])).toEqual({ size: 'XL', note: '' });
  });

  it('shows an HTML option preview only in a frame without same-origin access', () => {
    const withPreview = [{ type: 'select', name: 'layout', label: 'Layout', options: [{ value: 'a', label: 'A', preview: { type: 'html', content: '<script>parent.x=1</script><b>A</b>' } }] }];
    const { container } = render(withFlags(<QuestionForm chunk={{ text: 'Pick', questionId: 'q6', fields: withPreview as never }} />));
    expect(container.querySelector('iframe')).toBeNull();
    fireEvent.click(screen.getByTestId('question-option-layout-a'));
    const frame = container.querySelector('iframe') as HTMLIFrameElement;
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts');
    expect(frame.getAttribute('srcdoc')).toContain('<b>A</b>');
    expect(container.querySelector('b')).toBeNull();
  });
});

describe('MessageContent', () => {
  it('groups steps: three steps with text after the second give two rows, the first "2 actions"', () => {
    const content = [
      text('Plan', { msgType: 'step_start' }),
      text('looked', { msgType: 'step_update' }),
      text('', { msgType: 'step_end' }),
      text('Search', { msgType: 'step_start' }),
      text('', { msgType: 'step_end' }),
      text('Found two leads.'),
      text('Write', { msgType: 'step_start' }),
      text('', { msgType: 'step_end' }),
      text('All done.'),
    ];
    render(withFlags(<MessageContent message={agentMessage(content)} roomId="r1" writable />));
    const rows = [screen.getByTestId('step-group-row-0'), screen.getByTestId('step-group-row-1')];
    expect(screen.queryByTestId('step-group-row-2')).toBeNull();
    expect(rows[0].textContent).toContain('Search');
    expect(rows[0].textContent).toContain('2 actions');
    expect(rows[1].textContent).toContain('Write');
    expect(rows[1].textContent).not.toContain('actions');
    expect(screen.getByText('Found two leads.')).toBeTruthy();
    expect(screen.queryByText('looked')).toBeNull();

    const toggle = within(rows[0]).getByRole('button');
    expect(toggle.getAttribute('aria-label')).toBe('Search, Completed');
    fireEvent.click(toggle);
    expect(screen.getByText('looked')).toBeTruthy();
  });

  it('shows a question asked inside a step under its collapsed row, before the text after the step', () => {
    const content = [
      text('Gather', { msgType: 'step_start' }),
      text('read two files', { msgType: 'step_update' }),
      text('Which folder?', { msgType: 'ask_user', questionId: 'qf', options: ['src', 'docs'] }),
      text('', { msgType: 'step_end' }),
      text('Then I continue.'),
      text('Finish', { msgType: 'step_start' }),
      text('', { msgType: 'step_end' }),
    ];
    render(withFlags(<MessageContent message={agentMessage(content)} writable />));
    const group = screen.getByTestId('step-group-0');
    expect(within(group).queryByText('read two files')).toBeNull();
    const order = group.textContent ?? '';
    expect(order.indexOf('Which folder?')).toBeGreaterThan(-1);
    expect(order.indexOf('Which folder?')).toBeLessThan(order.indexOf('Then I continue.'));
    expect(within(group).getByTestId('question-form')).toBeTruthy();
  });

  it('strips internal citation markers from every text while the answer streams', () => {
    const content: ContentItem[] = [text('Rates rose [src_0123456789abcdef, src_1.2] last year .'), { type: 'code', code: 'x = 1', language: 'py' }];
    render(withFlags(<MessageContent message={agentMessage(content)} writable streaming />));
    expect(screen.getByText('Rates rose last year.')).toBeTruthy();
  });

  it('marks code results "Output" or "Error"', () => {
    const content: ContentItem[] = [
      { type: 'code_result', output: 'ok!', outcome: 'OUTCOME_OK' },
      { type: 'code_result', output: 'boom', outcome: 'OUTCOME_FAILED' },
    ];
    render(withFlags(<MessageContent message={agentMessage(content)} writable />));
    const boxes = screen.getAllByTestId('code-result');
    expect(boxes[0].textContent).toContain('Output');
    expect(boxes[0].textContent).toContain('ok!');
    expect(boxes[1].textContent).toContain('Error');
  });

  it('shows a question form only in a writable view', () => {
    const content = [text('Which?', { msgType: 'ask_user', questionId: 'q', options: ['A'] })];
    const view = render(withFlags(<MessageContent message={agentMessage(content)} writable={false} />));
    expect(screen.queryByTestId('question-form')).toBeNull();
    expect(screen.getByText('Which?')).toBeTruthy();
    view.rerender(withFlags(<MessageContent message={agentMessage(content)} writable />));
    expect(screen.getByTestId('question-form')).toBeTruthy();
  });

  const receipt = (task: Record<string, unknown>): ContentItem => ({ type: 'text', msgType: 'scheduled_task_created', text: '', scheduledTask: task });

  it('draws a receipt as a task card whose "Open" goes to the task, not in read-only views', () => {
    const content = [text('Scheduled.'), receipt({ taskId: 't1', name: 'Digest', schedule: { kind: 'cron', cron: '0 9 * * 1-5' }, target: { channelId: 'c1' } })];
    const view = render(withFlags(<MessageContent message={agentMessage(content)} writable />));
    const card = screen.getByTestId('scheduled-task-card-t1');
    expect(card.textContent).toContain('Digest');
    expect(card.textContent).toContain('Weekdays at 09:00');
    expect(card.textContent).toContain('Posts to general');
    fireEvent.click(screen.getByText('Open'));
    expect(mockOpenAppLink).toHaveBeenCalledWith('/scheduled?view=task&scheduledWorkspaceId=ws-active&scheduledTaskId=t1');

    view.rerender(withFlags(<MessageContent message={agentMessage(content)} writable readOnly />));
    expect(screen.queryByTestId('scheduled-task-card-t1')).toBeNull();
    view.rerender(withFlags(<MessageContent message={agentMessage(content)} writable deferReceipts />));
    expect(screen.queryByTestId('scheduled-task-card-t1')).toBeNull();
  });

  it('with the second version of scheduled tasks a card opens the task panel', () => {
    const content = [receipt({ taskId: 't2', workspaceId: 'w9', name: 'Weekly', schedule: { kind: 'interval', intervalSeconds: 3600 } })];
    render(withFlags(<MessageContent message={agentMessage(content)} writable />, { scheduled_tasks_v2: true }));
    const card = screen.getByTestId('scheduled-task-card-t2');
    expect(card.getAttribute('aria-label')).toBe('Open Weekly, Every hour');
    fireEvent.click(card);
    expect(mockOpenAppLink).toHaveBeenCalledWith('/tasks?scheduledWorkspaceId=w9&scheduledTaskId=t2');
  });

  it('shows a link card for the first external address, drawn from the address and not while streaming', () => {
    const content = [text('Docs: https://www.example.com/guide and https://second.com')];
    const view = render(withFlags(<MessageContent message={agentMessage(content)} writable streaming />));
    expect(screen.queryByTestId('link-preview')).toBeNull();
    view.rerender(withFlags(<MessageContent message={agentMessage(content)} writable />));
    const card = screen.getByTestId('link-preview');
    expect(card.textContent).toBe('example.com/guide');
  });

  it('skips a failing source image and says "View image at source" when none is left', () => {
    const metadata = { sources: [{ type: 'image', mediaUrl: 'https://img.com/a.png', thumbnailUrl: 'https://img.com/a-t.png', url: 'https://www.site.com/p', title: 'A picture' }] };
    const { container } = render(withFlags(<MessageContent message={agentMessage([text('Here.')], { groundingMetadata: metadata })} writable />));
    const card = screen.getByTestId('grounding-image-source');
    expect(card.textContent).toContain('site.com');
    const img = () => container.querySelector('[data-testid="grounding-image-source"] img') as HTMLImageElement | null;
    expect(img()?.getAttribute('src')).toBe('https://img.com/a.png');
    fireEvent.error(img()!);
    expect(img()?.getAttribute('src')).toBe('https://img.com/a-t.png');
    fireEvent.error(img()!);
    expect(screen.getByText('View image at source')).toBeTruthy();
  });

  it('lays out up to three files as a list and more as a grid', () => {
    const file = (id: string): ContentItem => ({ type: 'file', attachmentId: id, fileName: `${id}.pdf`, mimeType: 'application/pdf' });
    const view = render(withFlags(<MessageContent message={agentMessage([text('Files'), file('a'), file('b'), file('c')])} writable />));
    expect(screen.getByTestId('media-previews')).toBeTruthy();
    view.rerender(withFlags(<MessageContent message={agentMessage([file('a'), file('b'), file('c'), file('d'), file('e')])} writable />));
    const grid = screen.getByTestId('media-previews-grid');
    expect(grid.querySelectorAll('[data-testid^="media-preview-"]')).toHaveLength(4);
    expect(grid.textContent).toContain('5 files');
  });
});

describe('Ask Corvessa', () => {
  const REFUSAL = 'Could not insert selection. Please try again when the composer is ready.';
  const refusalShown = () => toastStore.list().some((toast) => toast.title === REFUSAL);

  it.each([
    ['the plain field', 'plain', true, 'the quoted part'],
    ['the rich editor, replacing its text', 'rich-accepts', true, ''],
    ['a rich editor that refuses it', 'rich-refuses', false, ''],
    ['a composer that is not ready', 'none', false, ''],
  ])('puts the selection into %s', async (_name, mode, inserted, plainText) => {
    toastStore.list().forEach((toast) => toastStore.hide(toast.id));
    const replaceText = jest.fn(() => mode === 'rich-accepts');
    let ask: ((text: string) => void) | undefined;
    let message = '';
    function Probe() {
      const context = useMessageInputContext();
      ask = useAskCorvessa();
      message = context.message;
      context.plainInputRef.current = mode === 'plain' ? { focus: () => undefined } : null;
      context.richInputRef.current = mode.startsWith('rich') ? { focus: () => undefined, replaceText } : null;
      return null;
    }
    render(
      <MessageInputContextProvider draftScope="r1">
        <Probe />
      </MessageInputContextProvider>,
    );
    act(() => ask!('the quoted part'));
    await waitFor(() => expect(message).toBe(plainText));
    if (mode.startsWith('rich')) expect(replaceText).toHaveBeenCalledWith('the quoted part');
    expect(refusalShown()).toBe(!inserted);
  });

  it('offers nothing where there is no composer', () => {
    let ask: unknown = 'unset';
    function Outside() {
      ask = useAskCorvessa();
      return null;
    }
    render(<Outside />);
    expect(ask).toBeUndefined();
  });
});
