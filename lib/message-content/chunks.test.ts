import { EMessageType, type ContentItem } from '@/lib/messages';
import { chunkMessageContent, splitTextAndMedia } from './chunks';

const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: EMessageType.Text, text: value, ...extra });

describe('chunkMessageContent', () => {
  it.each<[string, ContentItem[], unknown[]]>([
    ['joins neighbours of one block end to end and trims the end', [text('Hello '), text('world  \n')], [{ kind: 'text', text: 'Hello world' }]],
    [
      'joins step updates one per line',
      [text('a', { msgType: 'step_update' }), text('b', { msgType: 'step_update' })],
      [{ kind: 'text', msgType: 'step_update', text: 'a\nb' }],
    ],
    [
      'keeps another msgType apart',
      [text('plan', { msgType: 'thinking' }), text('answer')],
      [{ text: 'plan', msgType: 'thinking' }, { text: 'answer' }],
    ],
    [
      'keeps another content block apart',
      [text('one', { contentBlockIndex: 0 }), text('two', { contentBlockIndex: 1 })],
      [{ text: 'one', contentBlockIndex: 0 }, { text: 'two', contentBlockIndex: 1 }],
    ],
    [
      'keeps another type apart',
      [text('x'), { type: EMessageType.Thinking, text: 'y' }],
      [{ type: 'text', text: 'x' }, { type: 'thinking', text: 'y' }],
    ],
    [
      'cuts text around code and code results',
      [text('before'), { type: EMessageType.Code, code: 'print(1)', language: 'python' }, { type: EMessageType.CodeResult, output: '1', outcome: 'OUTCOME_OK' }, text('after')],
      [{ text: 'before' }, { kind: 'code', code: 'print(1)', language: 'python' }, { kind: 'code_result', output: '1', outcome: 'OUTCOME_OK' }, { text: 'after' }],
    ],
    [
      'gives every question a chunk of its own',
      [
        text('Pick one', { msgType: 'ask_user', questionId: 'q1', options: ['a', 'b'] }),
        text('Pick again', { msgType: 'ask_user', questionId: 'q2', customMcpApproval: true }),
      ],
      [
        { msgType: 'ask_user', text: 'Pick one', questionId: 'q1', options: ['a', 'b'] },
        { msgType: 'ask_user', text: 'Pick again', questionId: 'q2', options: [], customMcpApproval: true },
      ],
    ],
  ])('%s', (_name, content, expected) => {
    const chunks = chunkMessageContent(content);
    expect(chunks).toHaveLength(expected.length);
    chunks.forEach((chunk, index) => expect(chunk).toMatchObject(expected[index] as object));
  });

  it('does not change the items it was given', () => {
    const content = [text('a '), text('b ')];
    chunkMessageContent(content);
    expect(content.map((item) => item.text)).toEqual(['a ', 'b ']);
  });
});

describe('splitTextAndMedia', () => {
  it('keeps text-like items with their place in the content and hands media on', () => {
    const content: ContentItem[] = [
      text('  '),
      { type: EMessageType.Media, fileName: 'a.png' },
      text('', { msgType: 'step_start' }),
      text('hi'),
      { type: EMessageType.File, fileName: 'b.pdf' },
      text('given', { contentBlockIndex: 9 }),
    ];
    const { textContent, mediaContent } = splitTextAndMedia(content);
    expect(textContent.map((item) => [item.text, item.contentBlockIndex])).toEqual([
      ['', 2],
      ['hi', 3],
      ['given', 9],
    ]);
    expect(mediaContent.map((item) => item.fileName)).toEqual(['a.png', 'b.pdf']);
  });
});
