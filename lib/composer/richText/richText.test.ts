import { getAllowedRichTextHref } from './hrefs';
import { htmlToMarkdown } from './htmlToMarkdown';
import { markdownToHtml } from './markdownToHtml';
import { editorMentionsFromMarkdown } from './mentions';
import { getDraftSeed, getMessageEditSeed, hasNestedMarkdownLists } from './seeds';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
// marked ships as an ES module, which jest does not transform; its UMD build is the same code.
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

describe('markdown to editor HTML and back', () => {
  it.each([
    ['marks', 'hello **bold** *it* ~~st~~ `code`'],
    ['repeated spaces', 'a  b   c'],
    ['checkbox list', '- [x] done\n- [ ] open'],
    ['ordered list', '1. a\n2. b'],
    ['code block keeps indentation', '```\nx\n  y\n```'],
    ['quote', '> quote'],
    ['heading', '## Head'],
    ['mention', 'hi {@}[Ann](u1)'],
    ['link', '[docs](https://example.com/a)'],
    ['hard break', 'line1  \nline2'],
    ['escaped markup', '\\<b\\> \\*not\\*'],
    ['adjacent lists', '- a\n* [ ] b\n- c'],
  ])('%s survives the round trip', (_name, markdown) => {
    expect(htmlToMarkdown(markdownToHtml(markdown))).toBe(markdown);
  });

  it('writes the editor elements', () => {
    expect(markdownToHtml('**b** *i* ~~s~~')).toBe('<p><b>b</b> <i>i</i> <s>s</s></p>');
    expect(markdownToHtml('- [x] a\n- [ ] b')).toBe('<ul data-type="checkbox"><li checked>a</li><li>b</li></ul>');
    expect(markdownToHtml('```\na\nb\n```')).toBe('<codeblock><p>a</p><p>b</p></codeblock>');
    expect(markdownToHtml('| a | b |\n|--|--|\n| 1 | 2 |')).toBe('<p>a b</p><p>1 2</p>');
    expect(markdownToHtml('a\nb', { preserveSoftLineBreaks: true })).toBe('<p>a<br>b</p>');
  });

  it('never turns message text into live markup', () => {
    const html = markdownToHtml('<img src=x onerror=alert(1)> [x](javascript:alert(1)) ![alt](https://e.com/i.png)');
    expect(html).not.toMatch(/<img|<a /);
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(html).toContain('alt');
  });

  it('writes mentions only in their stored form when every attribute agrees', () => {
    const good = '<p><mention text="@Ann" indicator="@" data-mention-trigger="@" data-mention-kind="user" data-mention-id="u1">@Ann</mention></p>';
    expect(htmlToMarkdown(good)).toBe('{@}[Ann](u1)');
    expect(htmlToMarkdown(good.replace('data-mention-kind="user"', 'data-mention-kind="file"'))).toBe('@Ann');
    expect(htmlToMarkdown(good.replace('u1', 'u(1'))).toBe('@Ann');
    expect(htmlToMarkdown(good.replace('>@Ann<', '>@Bob<'))).toBe('@Bob');
    expect(markdownToHtml('{x}[y](z) {@}[Ann]()')).not.toContain('<mention');
  });

  it('keeps only the editor elements and escapes the rest', () => {
    expect(htmlToMarkdown('<p>a<font>b</font><marquee>*c*</marquee></p>')).toBe('ab\\*c\\*');
    expect(htmlToMarkdown('<p><a href="javascript:alert(1)">x</a> <a href="https://e.com/a b">y</a></p>')).toBe('x [y](https://e.com/a%20b)');
  });

  it('keeps leading, trailing and no-break spaces', () => {
    expect(htmlToMarkdown('<p> lead</p>')).toBe('&#32;lead');
    expect(htmlToMarkdown('<p>a&nbsp;b</p>')).toBe('a\u00a0b');
    expect(htmlToMarkdown('<p>&nbsp;</p>')).toBe('');
  });

  it('escapes what would start markup at a line start or autolink', () => {
    expect(htmlToMarkdown('<p># not a heading</p>')).toBe('\\# not a heading');
    expect(htmlToMarkdown('<p>1. not a list</p>')).toBe('1\\. not a list');
    expect(htmlToMarkdown('<p>see www.e.com or a@e.com</p>')).toBe('see www\\.e.com or a\\@e.com');
  });

  it.each([
    ['asterisk and underscore', '<p>a*b_c</p>', 'a\\*b\\_c', '<p>a*b_c</p>'],
    ['a leading ordered-list marker', '<p>1. x</p>', '1\\. x', '<p>1. x</p>'],
    ['a leading "1)" marker', '<p>1) x</p>', '1\\) x', '<p>1) x</p>'],
    ['a leading "#"', '<p># h</p>', '\\# h', '<p># h</p>'],
    ['a leading "+", "-" and ">"', '<p>+ a</p><p>- b</p><p>&gt; c</p>', '\\+ a\n\n\\- b\n\n\\> c', '<p>+ a</p><p>- b</p><p>&gt; c</p>'],
    ['a leading tab', '<p>\tx</p>', '&#9;x', '<p>\tx</p>'],
    ['four leading spaces', '<p>    x</p>', '&#32;&#32;&#32;&#32;x', '<p>    x</p>'],
    ['a run of no-break spaces', '<p>a\u00a0\u00a0\u00a0b</p>', 'a\u00a0\u00a0\u00a0b', '<p>a\u00a0\u00a0\u00a0b</p>'],
    ['a heading ending in "#"', '<h2>C #</h2>', '## C \\#', '<h2>C #</h2>'],
    ['an ampersand that would start a reference', '<p>a &amp;amp; b</p>', 'a \\&amp; b', '<p>a &amp;amp; b</p>'],
    ['punctuation closing a mark before a letter', '<p><b>bold!</b>x</p>', '**bold!**&#120;', '<p><b>bold!</b>x</p>'],
    ['punctuation opening a mark after a letter', '<p>x<i>.it</i></p>', '&#120;*.it*', '<p>x<i>.it</i></p>'],
    ['adjacent runs of one mark', '<p><b>a</b><strong>b</strong></p>', '**ab**', '<p><b>ab</b></p>'],
    ['adjacent different marks', '<p><i>a</i><b>b</b></p>', '*a*__b__', '<p><i>a</i><b>b</b></p>'],
  ])('escapes %s so it reads back as text', (_name, html, markdown, back) => {
    const md = htmlToMarkdown(html);
    expect(md).toBe(markdown);
    expect(markdownToHtml(md)).toBe(back);
  });

  it('is stable from markdown to HTML and back over the supported subset together', () => {
    const markdown = [
      '## Plan for {@}[Alice](u1)',
      '**bold** *italic* ~~gone~~ `code` [docs](https://e.com/d)',
      '> a quote',
      '- one\n- two',
      '1. first\n2. second',
      '- [x] done\n- [ ] open',
      '```\nconst x = 1;\n```',
      'ask {#}[general](c1) or {+}[notes.md](/notes.md)',
    ].join('\n\n');
    // Adjacent lists of different kinds lose the blank line between them, which changes nothing they say.
    const once = htmlToMarkdown(markdownToHtml(markdown));
    expect(once).toBe(markdown.replace('- two\n\n1.', '- two\n1.').replace('2. second\n\n-', '2. second\n-'));
    expect(markdownToHtml(once)).toBe(markdownToHtml(markdown));
    expect(htmlToMarkdown(markdownToHtml(once))).toBe(once);
  });

  it('reads the user mentions a send carries', () => {
    expect(editorMentionsFromMarkdown('hi {@}[Ann](u1) and {+}[file](f1)')).toEqual([{ name: 'Ann', id: 'u1' }]);
  });
});

describe('marks from other editors', () => {
  // Each case: the HTML, the markdown written, and the marks it reads back as (italic outside bold outside strike).
  it.each([
    ['bold around italic is written italic outside', '<p><b><i>x</i></b></p>', '*__x__*', '<p><i><b>x</b></i></p>'],
    ['three marks over one text', '<p><s><b><i>x</i></b></s></p>', '*__~~x~~__*', '<p><i><b><s>x</s></b></i></p>'],
    ['strong around emphasis as tags of another editor', '<p><strong><em>x</em></strong> and <del><strong>y</strong></del></p>', '*__x__* and **~~y~~**', '<p><i><b>x</b></i> and <b><s>y</s></b></p>'],
    ['bold touching italic touching bold', '<p><b>a</b><i>b</i><b>c</b></p>', '**a**_b_**c**', '<p><b>a</b><i>b</i><b>c</b></p>'],
    ['bold inside italic', '<p><i>it <b>both</b></i></p>', '*it __both__*', '<p><i>it <b>both</b></i></p>'],
    ['bold inside a word of italic: the italic takes "_"', '<p><i>a<b>b</b>c</i></p>', '_a**b**c_', '<p><i>a<b>b</b>c</i></p>'],
    ['inside a word "_" cannot stand', '<p>x<i>a</i><b>b</b>y</p>', 'x*a***b**y', '<p>x<i>a</i><b>b</b>y</p>'],
    ['italic inside bold needs nothing else', '<p><b>bold <i>both</i></b></p>', '**bold *both***', '<p><b>bold <i>both</i></b></p>'],
    ['marks apart keep their stars', '<p><i>a</i> <b>b</b></p>', '*a* **b**', '<p><i>a</i> <b>b</b></p>'],
  ])('%s', (_what, html, markdown, back) => {
    expect(htmlToMarkdown(html)).toBe(markdown);
    expect(markdownToHtml(markdown).trim()).toBe(back);
  });
});

describe('allowed link targets', () => {
  it.each([
    ['https://e.com/a', true],
    [' http://e.com ', true],
    ['https://user:pw@e.com', false],
    ['mailto:a@e.com', true],
    ['mailto:', false],
    ['javascript:alert(1)', false],
    ['https://e.com\\x', false],
    ['https://e.com/\u0007', false],
    ['data:text/html,x', false],
  ])('%s -> %s', (href, allowed) => {
    expect(getAllowedRichTextHref(href) !== null).toBe(allowed);
  });
});

describe('seeds', () => {
  it.each([
    ['plain text', 'hello', 'rich'],
    ['marks and mentions', '**hi** {@}[Ann](u1)', 'rich'],
    ['checkbox list', '- [ ] a\n- [x] b', 'rich'],
    ['table', '| a | b |\n|--|--|\n| 1 | 2 |', 'source'],
    ['nested list', '- a\n  - b', 'source'],
    ['loose list', '- a\n\n- b', 'source'],
    ['ordered list not from 1', '3. a\n4. b', 'source'],
    ['ordered task list', '1. [ ] a', 'source'],
    ['mixed task list', '- [ ] a\n- b', 'source'],
    ['code with a language', '```ts\nx\n```', 'source'],
    ['image', '![a](https://e.com/i.png)', 'source'],
    ['raw html', '<b>x</b>', 'source'],
    ['link with title', '[a](https://e.com "t")', 'source'],
    ['disallowed link', '[a](javascript:x)', 'source'],
    ['heading inside a quote', '> # h', 'source'],
    ['NUL', 'a\u0000b', 'source'],
  ])('%s', (_name, markdown, mode) => {
    expect(getMessageEditSeed(markdown).mode).toBe(mode);
    expect(getDraftSeed(markdown).mode).toBe(mode);
  });

  it('keeps the original markdown in a source seed and normalises a rich one', () => {
    expect(getMessageEditSeed('| a |\n|--|\n| 1 |')).toEqual({ mode: 'source', markdown: '| a |\n|--|\n| 1 |' });
    expect(getMessageEditSeed('* a\n* b')).toEqual({ mode: 'rich', markdown: '- a\n- b' });
  });

  it('keeps a typed line break as a hard break', () => {
    expect(getDraftSeed('a\nb')).toEqual({ mode: 'rich', markdown: 'a  \nb' });
    expect(getMessageEditSeed('a\nb')).toEqual({ mode: 'rich', markdown: 'a  \nb' });
  });

  it('accepts hard breaks in drafts only', () => {
    expect(getDraftSeed('a  \nb').mode).toBe('rich');
    expect(getMessageEditSeed('a  \nb').mode).toBe('source');
  });

  it('finds nested lists', () => {
    expect(hasNestedMarkdownLists('- a\n  - b')).toBe(true);
    expect(hasNestedMarkdownLists('- a\n- b')).toBe(false);
  });
});
