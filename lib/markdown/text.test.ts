import {
  applyGroundingCitationsToMarkdown,
  applyGroundingCitationsToTextParts,
  buildCitationNumberMap,
  buildMentionLink,
  cleanseMessage,
  clearPreprocessCache,
  linkifyBareUrls,
  linkMemoryCitations,
  memoryCitationFromLink,
  normalizeFenceClosingsWithTrailingCitations,
  parseMentionLink,
  preprocessCacheStats,
  preprocessCitations,
  preprocessMarkdown,
  preprocessMarkdownCached,
  preprocessMentions,
  prepareMessageMarkdown,
  renderImagesAsText,
  splitSegments,
  stripCitationParam,
  stripInternalCitationMarkers,
  unwrapMathCodeFences,
  normalizeMathDelimiters,
} from './index';

const cite = (url: string, title = 'Source') => `[${title}](${url}${url.includes('?') ? '&' : '?'}__qm_citation=1)`;

describe('cleanseMessage', () => {
  it.each([
    ['a div around a word outside code is stripped', 'say <div class="x">hello</div> now', 'say hello now'],
    ['a div in backticks stays literal', 'use `<div>hello</div>` here', 'use `<div>hello</div>` here'],
    ['a div in a fenced block stays', '```html\n<div>x</div>\n```', '```html\n<div>x</div>\n```'],
    ['nested tags that only form after removal go too', 'a <di<b>v>x</div> b', 'a x b'],
    ['unknown tags stay', 'a <foo>x</foo> b', 'a <foo>x</foo> b'],
    ['comparisons stay', 'if a < b and c > d', 'if a < b and c > d'],
    ['br in a table row joins with a middle dot', '| one<br>two | x |', '| one \u00B7 two | x |'],
    ['br elsewhere is a paragraph break', 'one <br/> two', 'one\n\ntwo'],
    ['BR with a following newline takes the newline', 'one<BR />\ntwo', 'one\n\ntwo'],
    ['one blank line stays a paragraph break', 'a\n\nb', 'a\n\nb'],
    ['two blank lines give one empty paragraph', 'a\n\n\nb', 'a\n\n\u200B\n\nb'],
    ['many blank lines give one empty paragraph', 'a\n\n\n\n\n\n\nb', 'a\n\n\u200B\n\nb'],
    ['a long run of spaces becomes one', `a${' '.repeat(60)}b`, 'a b'],
    ['a short run of spaces stays', `a${' '.repeat(49)}b`, `a${' '.repeat(49)}b`],
    ['adjacent citations touch', `${cite('https://a.com/x')} ${cite('https://b.com')}`, `${cite('https://a.com/x')}${cite('https://b.com')}`],
  ])('%s', (_name, input, expected) => {
    expect(cleanseMessage(input)).toBe(expected);
  });
});

describe('math normalisation', () => {
  it.each([
    ['a price range keeps its dollars', 'from $5 to $10 today', 'from \\$5 to \\$10 today'],
    ['LaTeX inline delimiters become inline math', 'so \\(x^2\\) holds', 'so $x^2$ holds'],
    ['LaTeX display delimiters alone on a line become display math', '\\[a+b\\]', '$$a+b$$'],
    ['a code span of math becomes math', 'see `$x^2$`', 'see $x^2$'],
    ['delimiters around a URL stay', '\\(https://a.com\\)', '\\(https://a.com\\)'],
  ])('%s', (_name, input, expected) => {
    expect(normalizeMathDelimiters(input)).toBe(expected);
  });

  it.each([
    ['a math fence of one display block unwraps', '```math\n$$x=1$$\n```', '$$x=1$$'],
    ['a math fence of plain TeX is wrapped', '```math\nx^2\n```', '$$\nx^2\n$$'],
    ['a math fence of single-dollar math becomes display', '```math\n$x$\n```', '$$\nx\n$$'],
    ['a python fence stays', '```python\n$$x$$\n```', '```python\n$$x$$\n```'],
    ['an unclosed fence stays', '```math\nx^2', '```math\nx^2'],
  ])('%s', (_name, input, expected) => {
    expect(unwrapMathCodeFences(input)).toBe(expected);
  });

  it('gives a display block its blank lines', () => {
    expect(preprocessMarkdown('text\n$$\nx=1\n$$\nmore')).toBe('text\n\n$$\nx=1\n$$\n\nmore');
  });
});

describe('citations', () => {
  it('numbers the same source alike and re-targets it', () => {
    const text = `A ${'[S](https://Example.com/a?__qm_citation=1#top)'} B ${cite('https://example.com/a')} C ${cite('https://other.org')}`;
    const map = buildCitationNumberMap([{ type: 'markdown', content: text }]);
    expect([...map.values()]).toEqual([1, 2]);
    const out = preprocessCitations(text, map);
    expect(out.match(/\[\\\[(\d)\\\]\]/g)).toEqual(['[\\[1\\]]', '[\\[1\\]]', '[\\[2\\]]']);
    expect(out).toContain(`(citation://open?url=${encodeURIComponent('https://other.org/')})`);
  });

  it('leaves a link that the given map does not know', () => {
    const text = cite('https://x.com');
    expect(preprocessCitations(text, new Map())).toBe(text);
  });

  it.each([
    ['https://a.com/?__qm_citation=1', 'https://a.com/'],
    ['https://a.com/?q=1&__qm_citation=1', 'https://a.com/?q=1'],
    ['not a url?__qm_citation=1&x=2', 'not a url?x=2'],
  ])('strips the parameter from %s', (input, expected) => {
    expect(stripCitationParam(input)).toBe(expected);
  });

  it('removes internal markers and the blanks they leave', () => {
    expect(stripInternalCitationMarkers('Fact [src_0123456789abcdef, src_1.2] . Next  one')).toBe('Fact. Next one');
  });

  it.each([
    ['fence with citations splits', '```' + cite('https://a.com'), '```\n' + cite('https://a.com')],
    ['fence with ref markers splits', '``` [ref:1]', '```\n[ref:1]'],
    ['fence with a language stays', '```c++', '```c++'],
  ])('%s', (_name, input, expected) => {
    expect(normalizeFenceClosingsWithTrailingCitations(input)).toBe(expected);
  });

  it('drops citation links from code segments only', () => {
    const { segments } = prepareMessageMarkdown(`Text ${cite('https://a.com')}\n\n\`\`\`\ncode ${cite('https://a.com')}\n\`\`\``);
    expect(segments.map((s) => s.type)).toEqual(['markdown', 'code']);
    expect(segments[0].content).toContain('[\\[1\\]](citation://open?url=');
    expect(segments[1].content).toBe('code ');
  });
});

describe('grounding', () => {
  const source = (id: string, url: string, title?: string) => ({ id, url, title });

  it('places a citation after the sentence end', () => {
    const meta = { sources: [source('s1', 'https://www.news.com/a')], citations: [{ sourceIds: ['s1'], startIndex: 0, endIndex: 9 }] };
    expect(applyGroundingCitationsToMarkdown('It rains. Then sun.', meta)).toBe('It rains.[news.com](https://www.news.com/a?__qm_citation=1) Then sun.');
  });

  it('moves past closing quotes and puts a space after a word', () => {
    const meta = {
      sources: [source('a', 'https://a.com', 'A'), source('b', 'https://b.com', 'B]\\')],
      citations: [
        { sourceIds: ['a'], endIndex: 7 },
        { sourceIds: ['b'], endIndex: 15 },
      ],
    };
    expect(applyGroundingCitationsToMarkdown('"He ran." I win', meta)).toBe(
      '"He ran."[A](https://a.com/?__qm_citation=1) I win [B\\]\\\\](https://b.com/?__qm_citation=1)',
    );
  });

  it('caps links at three per position', () => {
    const sources = ['a', 'b', 'c', 'd'].map((k) => source(k, `https://${k}.com`, k));
    const meta = { sources, citations: [{ sourceIds: ['a', 'b', 'c', 'd'], endIndex: 3 }] };
    expect(applyGroundingCitationsToMarkdown('Yes', meta).match(/\]\(/g)).toHaveLength(3);
  });

  it('reads final_text_marker offsets as UTF-8 bytes over the answer text', () => {
    // Up to the end of "ok" the answer text is 12 bytes: C a f é(2) space ☕(3) space o k.
    const items = [
      { type: 'text', text: 'thinking', msgType: 'thinking' },
      { type: 'text', text: 'Café ☕ ' },
      { type: 'text', text: 'ok. Done', msgType: 'answer' },
    ];
    const meta = { sources: [source('s', 'https://s.com', 'S')], citations: [{ sourceIds: ['s'], startIndex: 0, endIndex: 12, offsetUnit: 'final_text_marker' }] };
    const out = applyGroundingCitationsToTextParts(items, meta);
    expect(out[0].text).toBe('thinking');
    expect(out[1].text).toBe('Café ☕ ');
    expect(out[2].text).toBe('ok.[S](https://s.com/?__qm_citation=1) Done');
  });

  it('uses the content block index and the quote', () => {
    const items = [
      { type: 'text', text: 'alpha beta', contentBlockIndex: 0 },
      { type: 'text', text: 'gamma beta', contentBlockIndex: 1 },
    ];
    const meta = { sources: [source('s', 'https://s.com', 'S')], citations: [{ sourceIds: ['s'], contentBlockIndex: 1, text: 'beta' }] };
    const out = applyGroundingCitationsToTextParts(items, meta);
    expect(out[0].text).toBe('alpha beta');
    expect(out[1].text).toBe('gamma beta [S](https://s.com/?__qm_citation=1)');
  });

  it('appends the source links when nothing has a place', () => {
    const meta = {
      sources: [source('s', 'https://s.com', 'S'), { id: 'i', url: 'https://i.com/p.png', type: 'image' }, { id: 'n' }],
      citations: [{ sourceIds: ['s'], text: 'absent' }],
    };
    expect(applyGroundingCitationsToMarkdown('Hello', meta)).toBe('Hello [S](https://s.com/?__qm_citation=1)');
    expect(applyGroundingCitationsToMarkdown('Hello', { sources: meta.sources })).toBe('Hello [S](https://s.com/?__qm_citation=1)');
  });

  it('leaves text without metadata alone', () => {
    const items = [{ type: 'text', text: 'x' }];
    expect(applyGroundingCitationsToTextParts(items, undefined)).toBe(items);
  });
});

describe('memory citations', () => {
  it('turns a list of references into adjacent links', () => {
    const out = linkMemoryCitations('See [s:12, m:0F8FAD5B-D9CB-469F-A165-70867728950E].', 'message');
    expect(out).toBe(
      'See [s:12](citation://memory?ref=s%3A12)[message](citation://memory?ref=m%3A0f8fad5b-d9cb-469f-a165-70867728950e).',
    );
    expect(memoryCitationFromLink('memory?ref=s%3A12')).toEqual({ kind: 'segment', ref: 's:12', number: 12 });
  });

  it.each([
    ['one entry that is no reference', 'See [s:1, hello].'],
    ['a markdown link', '[s:1](https://x.com)'],
    ['inside code', '`[s:1]`'],
    ['a page key that NFKC changes', '[p:ﬁle]'],
  ])('leaves %s as text', (_name, input) => {
    expect(linkMemoryCitations(input, 'msg')).toBe(input);
  });

  it('links a page key', () => {
    expect(linkMemoryCitations('[p:road-map-2024]', 'm')).toBe('[p:road-map-2024](citation://memory?ref=p%3Aroad-map-2024)');
  });
});

describe('mentions and links', () => {
  it('turns stored mentions into mention links', () => {
    expect(preprocessMentions("{@}[Ann](u(1)) hi {@}[Ann O'Neil](user-1) {%}[doc](f1)")).toBe(
      "{@}[Ann](u(1)) hi [@Ann O'Neil](mention://user-1?type=user) [%doc](mention://f1?type=file)",
    );
    expect(buildMentionLink('channel', "a b!'()*")).toBe('mention://a%20b%21%27%28%29%2A?type=channel');
    expect(parseMentionLink('mention://a%20b?type=user')).toEqual({ type: 'user', id: 'a b' });
    expect(parseMentionLink('mention://%E0%A4%A?type=user')).toEqual({ type: 'user', id: '%E0%A4%A' });
    expect(parseMentionLink('mention://abc')).toBeUndefined();
  });

  it.each([
    ['a bare URL', 'go to https://a.com/x.', 'go to <https://a.com/x>.'],
    ['unbalanced parenthesis', '(see https://a.com/x)', '(see <https://a.com/x>)'],
    ['balanced parentheses', 'https://w.org/A_(b)', '<https://w.org/A_(b)>'],
    ['inside a link', '[https://a.com](https://a.com)', '[https://a.com](https://a.com)'],
    ['inside a code span', '`https://a.com`', '`https://a.com`'],
    ['an autolink', '<https://a.com>', '<https://a.com>'],
    ['indented code', 'text\n\n    https://a.com', 'text\n\n    https://a.com'],
  ])('linkifies %s', (_name, input, expected) => {
    expect(linkifyBareUrls(input)).toBe(expected);
  });

  it('turns images into plain links when images are off', () => {
    expect(renderImagesAsText('![a](https://x.com/i.png) `![b](c)` \\![d](e)')).toBe('&#33;[a](https://x.com/i.png) `![b](c)` &#33;[d](e)');
  });
});

describe('splitSegments', () => {
  it('separates code, tables and markdown with their offsets', () => {
    const text = 'intro\n```ts\nconst a = 1;\n```\n| a | b |\n|---|:-:|\n| 1 | 2 |\nend';
    const segments = splitSegments(text);
    expect(segments).toEqual([
      { type: 'markdown', content: 'intro', start: 0 },
      { type: 'code', language: 'ts', content: 'const a = 1;', start: 6 },
      { type: 'table', content: '| a | b |\n|---|:-:|\n| 1 | 2 |', start: 29 },
      { type: 'markdown', content: 'end', start: 59 },
    ]);
  });

  it('cuts long markdown into pieces of at most 32768 characters', () => {
    const paragraph = 'word '.repeat(3000).trim();
    const longLine = 'x'.repeat(70000);
    const segments = splitSegments(`${Array(15).fill(paragraph).join('\n\n')}\n\n${longLine}`);
    expect(segments.every((s) => s.content.length <= 32768)).toBe(true);
    expect(segments.map((s) => s.content).join('').replace(/\n/g, '').length).toBe(15 * paragraph.length + 70000);
  });

  it('runs an unclosed fence to the end', () => {
    expect(splitSegments('a\n```\ncode')).toEqual([
      { type: 'markdown', content: 'a', start: 0 },
      { type: 'code', language: '', content: 'code', start: 2 },
    ]);
  });
});

describe('preprocessMarkdownCached', () => {
  beforeEach(() => clearPreprocessCache());

  it('keeps results per text and map identity', () => {
    const text = cite('https://a.com');
    const a = new Map([['https://a.com', 7]]);
    expect(preprocessMarkdownCached(text, a)).toContain('\\[7\\]');
    expect(preprocessMarkdownCached(text, new Map([['https://a.com', 3]]))).toContain('\\[3\\]');
    expect(preprocessMarkdownCached(text, a)).toContain('\\[7\\]');
    expect(preprocessCacheStats().entries).toBe(2);
  });

  it('stays within 256 entries and 2097152 characters', () => {
    for (let i = 0; i < 300; i += 1) preprocessMarkdownCached(`text ${i}`);
    expect(preprocessCacheStats().entries).toBe(256);
    const big = 'y'.repeat(300000);
    for (let i = 0; i < 10; i += 1) preprocessMarkdownCached(`${i}${big}`);
    const stats = preprocessCacheStats();
    expect(stats.chars).toBeLessThanOrEqual(2097152);
    expect(stats.entries).toBeLessThanOrEqual(256);
    // A result larger than the whole budget is not kept.
    preprocessMarkdownCached('z'.repeat(1100000));
    expect(preprocessCacheStats().chars).toBeLessThanOrEqual(2097152);
  });
});
