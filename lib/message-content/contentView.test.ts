import type { FormField } from '@/lib/messages';

import { groundingImageSources } from './groundingImages';
import { firstExternalUrl } from './linkPreview';
import {
  answerPreview,
  areQuestionValuesValid,
  initialQuestionValues,
  isNumberInput,
  questionAnswerObject,
  questionFields,
} from './questionForm';
import { receiptDestination, scheduleWords, scheduledTaskLink, takeScheduledTaskReceipts } from './receipts';
import { REMEMBERED_ANSWERS_MAX, forgetRememberedAnswers, getRememberedAnswer, rememberAnswer } from './rememberedAnswers';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

describe('remembered answers', () => {
  afterEach(forgetRememberedAnswers);

  it('keeps the newest 200 questions; answering an old one again makes it new', () => {
    for (let i = 0; i < REMEMBERED_ANSWERS_MAX; i++) rememberAnswer(`q${i}`, `a${i}`);
    rememberAnswer('q0', 'again');
    rememberAnswer('q200', 'a200');
    expect(getRememberedAnswer('q0')).toBe('again');
    expect(getRememberedAnswer('q1')).toBeUndefined();
    expect(getRememberedAnswer('q2')).toBe('a2');
    expect(getRememberedAnswer('q200')).toBe('a200');
    expect(getRememberedAnswer(undefined)).toBeUndefined();
  });
});

describe('question form values', () => {
  const field = (extra: Record<string, unknown>): FormField => ({ type: 'text', name: 'f', ...extra }) as FormField;

  it.each([
    ['toggle from true', { type: 'toggle', default: true }, true],
    ['toggle from "true"', { type: 'toggle', default: 'true' }, true],
    ['toggle from "false"', { type: 'toggle', default: 'false' }, false],
    ['toggle without default', { type: 'toggle' }, false],
    ['chips from a list', { type: 'chips', default: ['a', 'b'] }, ['a', 'b']],
    ['chips from comma text', { type: 'chips', default: 'a, b ,,c' }, ['a', 'b', 'c']],
    ['single-choice chips keep one', { type: 'chips', multiple: false, default: 'a,b' }, ['a']],
    ['number from a number', { type: 'number', default: 4.5 }, '4.5'],
    ['number from text', { type: 'number', default: '-2' }, '-2'],
    ['select from its default', { type: 'select', default: 'x', options: ['x', 'y'] }, 'x'],
    ['radio without default', { type: 'radio', options: ['x'] }, ''],
    ['text from its default', { type: 'text', default: 'hello' }, 'hello'],
  ])('%s', (_name, raw, expected) => {
    const fields = questionFields([field(raw)]);
    expect(initialQuestionValues(fields)).toEqual({ f: expected });
  });

  it('keeps only supported, named fields', () => {
    const fields = questionFields([field({ type: 'date' }), field({ type: 'text', name: undefined }), field({ type: 'select', name: 'ok' })]);
    expect(fields.map((f) => f.name)).toEqual(['ok']);
  });

  it.each([
    ['', true],
    ['-', true],
    ['-12.5', true],
    ['.5', true],
    ['1.2.3', false],
    ['1e5', false],
    ['--1', false],
    ['1-', false],
  ])('number input %j allowed: %s', (text, allowed) => {
    expect(isNumberInput(text)).toBe(allowed);
  });

  it('needs a value in every required field and sends typed values', () => {
    const fields = questionFields([
      field({ type: 'text', name: 'title', required: true }),
      field({ type: 'number', name: 'count', required: true }),
      field({ type: 'chips', name: 'tags' }),
      field({ type: 'chips', name: 'one', maxSelections: 1 }),
      field({ type: 'toggle', name: 'on', required: true }),
    ]);
    const values = initialQuestionValues(fields);
    expect(areQuestionValuesValid(fields, values)).toBe(false);
    expect(areQuestionValuesValid(fields, { ...values, title: '  ', count: '3' })).toBe(false);
    expect(areQuestionValuesValid(fields, { ...values, title: 'x', count: '-' })).toBe(false);
    const filled = { ...values, title: 'x', count: '-3.5', tags: ['a', 'b'], one: ['z'] };
    expect(areQuestionValuesValid(fields, filled)).toBe(true);
    expect(questionAnswerObject(fields, filled)).toEqual({ title: 'x', count: -3.5, tags: ['a', 'b'], one: 'z', on: false });
  });

  it('cuts a long confirmed answer to 80 characters and "..."', () => {
    expect(answerPreview('a'.repeat(80))).toBe('a'.repeat(80));
    expect(answerPreview('é'.repeat(81))).toBe(`${'é'.repeat(80)}...`);
  });
});

describe('grounding image sources', () => {
  const image = (mediaUrl: string, url = 'https://www.example.com/page', extra: Record<string, unknown> = {}) => ({ type: 'image', mediaUrl, url, ...extra });

  it('keeps image sources whose media and page are plain web addresses, one per media URL, at most three', () => {
    const sources = groundingImageSources({
      sources: [
        { type: 'web', url: 'https://a.com', mediaUrl: 'https://a.com/x.png' },
        image('javascript:alert(1)'),
        image('https://user:pw@img.com/1.png'),
        image('https://img.com/ok.png', 'ftp://example.com/page'),
        image('data:image/png;base64,AAAA'),
        image('https://img.com/1.png', 'https://www.example.com/page', { title: 'First', thumbnailUrl: 'https://img.com/1-small.png' }),
        image('https://img.com/1.png', 'https://other.com/'),
        image('https://img.com/2.png', 'https://user@example.com/'),
        image('https://img.com/3.png', 'http://news.org/a'),
        image('https://img.com/4.png'),
        image('https://img.com/5.png'),
      ],
    });
    expect(sources.map((s) => s.key)).toEqual(['https://img.com/1.png', 'https://img.com/3.png', 'https://img.com/4.png']);
    expect(sources[0]).toMatchObject({ title: 'First', host: 'example.com', imageUrls: ['https://img.com/1.png', 'https://img.com/1-small.png'] });
    expect(sources[1]).toMatchObject({ title: 'news.org', host: 'news.org', pageUrl: 'http://news.org/a' });
  });

  it('gives nothing without sources', () => {
    expect(groundingImageSources(undefined)).toEqual([]);
    expect(groundingImageSources({ sources: 'x' })).toEqual([]);
  });
});

describe('the link an answer is about', () => {
  it.each([
    ['a bare address, without its full stop', ['See https://docs.example.com/a/b.'], 'https://docs.example.com/a/b'],
    ['a markdown link', ['Read [the guide](https://www.example.com/guide?x=1) first'], 'https://www.example.com/guide?x=1'],
    ['past code, images and citations', ['`https://code.com` ![i](https://img.com/i.png) [1](https://src.com/?__qm_citation=1)\n```\nhttps://fenced.com\n```\nthen https://real.com'], 'https://real.com/'],
    ['past app links', ['Open https://app.test/r/abc then https://ext.com/x'], 'https://ext.com/x'],
    ['in a later text', ['nothing here', 'https://later.com/p'], 'https://later.com/p'],
    ['not a credentialed address', ['https://me:pw@evil.com/x'], null],
  ])('%s', (_name, texts, expected) => {
    expect(firstExternalUrl(texts)?.url ?? null).toBe(expected);
  });

  it('reads host and path from the address alone', () => {
    expect(firstExternalUrl(['https://www.example.com/a%20b?q=1'])).toEqual({ url: 'https://www.example.com/a%20b?q=1', host: 'example.com', path: '/a b?q=1' });
  });
});

describe('scheduled-task receipts', () => {
  const receipt = (task: Record<string, unknown>) => ({ type: 'text', msgType: 'scheduled_task_created', text: '', scheduledTask: task });

  it('takes receipts out of the content, one per workspace and task', () => {
    const content = [
      { type: 'text', text: 'Done.' },
      receipt({ taskId: 't1', workspaceId: 'w1', name: 'Daily digest', schedule: { kind: 'cron', cron: '0 9 * * *' } }),
      receipt({ taskId: 't1', workspaceId: 'w1', name: 'again' }),
      receipt({ taskId: 't1', workspaceId: 'w2', label: 'Other workspace' }),
      { type: 'text', msgType: 'scheduled_task_created', text: 'no task' },
    ];
    const { content: rest, receipts } = takeScheduledTaskReceipts(content);
    expect(rest.map((item) => item.text)).toEqual(['Done.', 'no task']);
    expect(receipts.map((r) => [r.key, r.title])).toEqual([
      ['w1:t1', 'Daily digest'],
      ['w2:t1', 'Other workspace'],
    ]);
    expect(scheduledTaskLink('w 1', 't1')).toBe('/scheduled?view=task&scheduledWorkspaceId=w+1&scheduledTaskId=t1');
  });

  it.each([
    ['a new thread', { newThread: true }, { kind: 'newThread' }],
    ['matching words', { channelId: 'c1', threadQuery: ' standup ', threadWindow: 86400 }, { kind: 'matching', query: 'standup', channel: 'general', window: 86400 }],
    ['a thread', { channelId: 'c1', threadRootId: 'm1' }, { kind: 'thread', channel: 'general' }],
    ['a channel', { channelId: 'c1' }, { kind: 'channel', channel: 'general' }],
    ['an unknown room', { channelId: 'c2' }, { kind: 'unknown' }],
  ])('destination: %s', (_name, target, expected) => {
    expect(receiptDestination(target, (id) => (id === 'c1' ? 'general' : undefined))).toEqual(expected);
  });

  it.each([
    [{ kind: 'cron', cron: '30 9 * * 1-5' }, { kind: 'weekdays', time: '09:30' }],
    [{ kind: 'cron', cron: '0 9 * * 1,3' }, { kind: 'custom', text: '0 9 * * 1,3' }],
    [{ kind: 'cron', cron: '0 18 15 * *' }, { kind: 'monthly', day: 15, time: '18:00' }],
    [{ kind: 'cron', cron: '5 7 * * 0' }, { kind: 'weekly', day: 0, time: '07:05' }],
    [{ kind: 'cron', cron: '70 9 * * *' }, { kind: 'custom', text: '70 9 * * *' }],
    [{ kind: 'interval', intervalSeconds: 900 }, { kind: 'interval', unit: 'minutes', count: 15 }],
    [{ kind: 'interval', intervalSeconds: 7200 }, { kind: 'interval', unit: 'hours', count: 2 }],
  ])('schedule %j reads as %j', (schedule, expected) => {
    expect(scheduleWords(schedule)).toEqual(expected);
  });
});
