import {
  clipboardHtmlToMarkdown,
  decodeMentionClipboard,
  encodeMentionClipboard,
  hasFormattingWorthPreserving,
  hasHtmlContent,
  htmlToPlainText,
  mentionFormFromClipboard,
  rememberMentionCopy,
} from './clipboard';
import { pastedImageName } from './pastedImage';
import { normalizeLineBreaks, plainFieldCopy, plainPaste } from './plainClipboard';
import { findShortcodes } from './shortcodes';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

const clipboard = (entries: Record<string, string>) => ({ getData: (type: string) => entries[type] ?? '' });

describe('the mention clipboard form', () => {
  it('reads only version 1 with both texts', () => {
    const good = encodeMentionClipboard({ plainText: '@Ann', richText: '{@}[Ann](u1)' });
    expect(decodeMentionClipboard(good)).toEqual({ plainText: '@Ann', richText: '{@}[Ann](u1)' });
    for (const bad of ['', 'not json', '[]', '{"version":2,"plainText":"a","richText":"b"}', '{"version":1,"plainText":"a"}', '{"version":"1","plainText":"a","richText":"b"}']) {
      expect(decodeMentionClipboard(bad)).toBeNull();
    }
  });

  it('falls back to the remembered copy only when the plain text matches', () => {
    rememberMentionCopy({ plainText: 'hi @Ann', richText: 'hi {@}[Ann](u1)' });
    expect(mentionFormFromClipboard(clipboard({ 'text/plain': 'hi @Ann' }))?.richText).toBe('hi {@}[Ann](u1)');
    expect(mentionFormFromClipboard(clipboard({ 'text/plain': 'hi @Bob' }))).toBeNull();
    rememberMentionCopy(null);
  });
});

describe('copying from the plain field', () => {
  const text = 'hi {@}[Alice](u1) and {#}[general](c1)!';
  it.each([
    ['a whole mention carries the mention form', 0, 17, 'hi @Alice', 'hi {@}[Alice](u1)'],
    ['two whole mentions', 3, text.length, '@Alice and #general!', '{@}[Alice](u1) and {#}[general](c1)!'],
    ['half a mention is plain text only', 3, 10, '{@}[Ali', null],
    ['a range cutting one mention and holding another keeps the cut one as characters', 10, text.length, 'ce](u1) and #general!', 'ce](u1) and {#}[general](c1)!'],
    ['no mention at all', 0, 2, 'hi', null],
  ])('%s', (_name, start, end, plain, rich) => {
    const copy = plainFieldCopy(text, start, end);
    expect(copy.plainText).toBe(plain);
    expect(copy.mention?.richText ?? null).toBe(rich);
  });
});

describe('pasting into the plain field', () => {
  it.each([
    ['a URL over a selection becomes a link', 'see docs here', 4, 8, { text: ' https://e.com/a_(b) ' }, 'see [docs](https://e.com/a_%28b%29) here'],
    ['a URL with no selection is pasted as text', 'see ', 4, 4, { text: 'https://e.com' }, 'see https://e.com'],
    ['a javascript: URL over a selection is pasted as text', 'x', 0, 1, { text: 'javascript:alert(1)' }, 'javascript:alert(1)'],
    ['carriage returns become line feeds', '', 0, 0, { text: 'a\r\nb\rc' }, 'a\nb\nc'],
    ['the mention form is pasted with its mentions', 'x ', 2, 2, { text: '@Ann', mention: { plainText: '@Ann', richText: '{@}[Ann](u1)' } }, 'x {@}[Ann](u1)'],
    ['formatted HTML is written as markdown', '', 0, 0, { text: 'b', html: '<p><b>b</b> and <a href="https://e.com">e</a></p>' }, '**b** and [e](https://e.com)'],
    ['HTML without formatting pastes its text', '', 0, 0, { text: 'plain', html: '<p>plain</p>' }, 'plain'],
  ])('%s', (_name, value, start, end, clip, expected) => {
    expect(plainPaste(value, start, end, clip)?.text).toBe(expected);
  });

  it('cuts every insertion at the limit, and a mention form that does not fit goes in as plain text', () => {
    expect(plainPaste('', 0, 0, { text: 'x'.repeat(70000) })?.text.length).toBe(64000);
    expect(plainPaste('abc', 3, 3, { text: 'x'.repeat(10) }, 8)?.text).toBe('abcxxxxx');
    const mention = { plainText: '@Annabel', richText: '{@}[Annabel](u1)' };
    expect(plainPaste('12345', 5, 5, { text: '@Annabel', mention }, 16)?.text).toBe('12345@Annabel');
    expect(plainPaste('12345', 5, 5, { text: '@Annabel', mention }, 10)?.text).toBe('12345@Anna');
  });

  it('normalises line breaks', () => {
    expect(normalizeLineBreaks('a\r\n\r\nb\r')).toBe('a\n\nb\n');
  });
});

describe('clipboard HTML to markdown', () => {
  it.each([
    ['marks from tags', '<b>b</b> <em>i</em> <del>s</del>', '**b** *i* ~~s~~'],
    ['marks from styles', '<span style="font-weight:700">b</span> <span style="font-style: italic">i</span> <span style="text-decoration: line-through">s</span>', '**b** *i* ~~s~~'],
    ['headings and quotes', '<h2>Title</h2><blockquote><p>q1</p><p>q2</p></blockquote>', '## Title\n\n> q1\n>\n> q2'],
    ['lists indent two spaces per level', '<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul><ol><li>x</li><li>y</li></ol>', '- a\n  - b\n- c\n\n1. x\n2. y'],
    ['code with a fitting backtick run', '<code>a`b</code> <pre>x\n  y</pre>', '``a`b``\n\n```\nx\n  y\n```'],
    ['a javascript: link keeps its text', '<a href="javascript:alert(1)">click</a>', 'click'],
    ['a data: link keeps its text', '<a href="data:text/html,x">data</a>', 'data'],
    ['an http image is kept', '<img src="https://e.com/i.png" alt="pic">', '![pic](https://e.com/i.png)'],
    ['a data: image keeps only its alt text', '<img src="data:image/png;base64,AAAA" alt="pic">', 'pic'],
    ['scripts and unknown elements go', '<script>alert(1)</script><p>ok<iframe src="https://e.com"></iframe></p>', 'ok'],
    ['a rule', '<p>a</p><hr><p>b</p>', 'a\n\n---\n\nb'],
    ['a table as rows', '<table><tr><th>h1</th><th>h2</th></tr><tr><td>1</td><td>2</td></tr></table>', '| h1 | h2 |\n| --- | --- |\n| 1 | 2 |'],
    ['a mention chip becomes the stored form', '<a data-mention-url="mention://u1?type=user" aria-label="Mention: @Ann">@Ann</a> hi', '{@}[Ann](u1) hi'],
    ['a chip whose label disagrees is its text', '<a data-mention-url="mention://u1?type=user" aria-label="Mention: @Bob">@Ann</a>', '@Ann'],
    ['runs of newlines and trailing spaces', '<p>a   </p><br><br><br><p>b</p>', 'a\n\nb'],
  ])('%s', (_name, html, markdown) => {
    expect(clipboardHtmlToMarkdown(html)).toBe(markdown);
  });

  it.each([
    ['<p>plain</p>', false],
    ['<p><b>bold</b></p>', true],
    ['<span style="font-weight:bold">x</span>', true],
    ['<a href="https://e.com">x</a>', true],
    ['<ul><li>x</li></ul>', true],
    ['<p>&nbsp;</p>', false],
  ])('formatting worth keeping in %s: %s', (html, worth) => {
    expect(hasFormattingWorthPreserving(html)).toBe(worth);
  });

  it('tells empty HTML from content', () => {
    expect(hasHtmlContent('<html><head><style>p{}</style></head><body> </body></html>')).toBe(false);
    expect(hasHtmlContent('<img src="x">')).toBe(true);
  });

  it('reads HTML as text, one line per block and per br', () => {
    expect(htmlToPlainText('<head><title>t</title></head><style>x</style><p><b>one</b> two</p><div>three<br>four</div><script>x</script>')).toBe('one two\nthree\nfour');
  });
});

describe('pasted image names', () => {
  const at = new Date(Date.UTC(2026, 11, 27, 4, 5, 6));
  it.each([
    [{ name: 'shot.PNG', type: 'image/png' }, 'PNG'],
    [{ name: 'image', type: 'image/jpeg' }, 'jpg'],
    [{ name: '', type: 'image/webp' }, 'webp'],
    [{ name: 'x.p<n>g', type: 'image/png' }, 'png'],
    [{ name: 'x.abcdefghijk', type: 'image/gif' }, 'gif'],
    [{ name: 'x.../', type: 'image/svg+xml' }, 'svg'],
    [{ name: 'x.$$', type: '' }, ''],
  ])('%j gets the extension %p', (file, ext) => {
    expect(pastedImageName(file, at)).toMatch(new RegExp(`^image_261227040506_[0-9a-f]{12}${ext ? `\\.${ext}` : ''}$`));
  });
});

describe('custom emoji shortcodes in text', () => {
  it.each([
    ['one shortcode', 'hi :party_parrot: there', [':party_parrot:']],
    ['two in a row', ':a::b:', [':a:', ':b:']],
    ['glued to a word', 'x:smile: :smile:y', []],
    ['glued to an underscore or digit', '_:a: 1:b:', []],
    ['upper case is not a shortcode', ':Smile:', []],
    ['must start with a letter or digit', ':-x: :_x:', []],
    ['64 characters at most', `:${'a'.repeat(64)}: :${'a'.repeat(65)}:`, [`:${'a'.repeat(64)}:`]],
    ['after punctuation', '(:ok:)', [':ok:']],
  ])('%s', (_name, text, expected) => {
    expect(findShortcodes(text).map((m) => m.shortcode)).toEqual(expected);
  });
});
