import { markdownForClipboard } from './copyHtml';

describe('markdownForClipboard', () => {
  it.each<[string, string, { html: RegExp[]; notHtml?: RegExp[]; text: string }]>([
    ['formatting becomes elements, and plain text loses the syntax', '**Bold** and _it_ with `code`', { html: [/<strong>Bold<\/strong>/, /<em>it<\/em>/, /<code>code<\/code>/], text: 'Bold and it with code' }],
    // The screen's own cleansing drops the tags first; nothing of them becomes markup either way.
    ['raw HTML never becomes markup', 'Hi <img src=x onerror="alert(1)"><script>alert(2)</script>', { html: [/<p>Hi /], notHtml: [/<img/, /<script/, /onerror/], text: 'Hi alert(2)' }],
    ['an inline tag the cleansing keeps is escaped', 'a `<b>` b &lt;i&gt;', { html: [/<code>&lt;b&gt;<\/code>/], notHtml: [/<b>/, /<i>/], text: 'a <b> b <i>' }],
    ['a script link keeps only its label', '[click](javascript:alert(1))', { html: [/click/], notHtml: [/<a\b/, /javascript:/], text: 'click' }],
    ['a web link stays a link', '[docs](https://example.test/a?b=1&c=2)', { html: [/<a href="https:\/\/example\.test\/a\?b=1&amp;c=2"[^>]*>docs<\/a>/], text: 'docs' }],
    ['a stored mention is its label, never a link', 'Ask {@}[Ana](user-1) please', { html: [/Ask @Ana please/], notHtml: [/mention:/, /<a\b/], text: 'Ask @Ana please' }],
    ['a fenced block is a code block', '```ts\nconst a = 1 < 2;\n```', { html: [/<pre><code class="language-ts">const a = 1 &lt; 2;\n?<\/code><\/pre>/], text: 'const a = 1 < 2;' }],
    ['lists keep their markers in the text', '- one\n- two\n\n1. first', { html: [/<ul><li>one<\/li><li>two<\/li><\/ul>/, /<ol><li>first<\/li><\/ol>/], text: '\u2022 one\n\u2022 two\n\n1. first' }],
  ])('%s', (_name, markdown, expected) => {
    const { html, plainText } = markdownForClipboard(markdown);
    for (const re of expected.html) expect(html).toMatch(re);
    for (const re of expected.notHtml ?? []) expect(html).not.toMatch(re);
    expect(plainText).toBe(expected.text);
  });
});
