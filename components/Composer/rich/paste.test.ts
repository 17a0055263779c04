import { normalizePasteHtml, pastedCodeText, pastedImageName } from './paste';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

describe('pasted images', () => {
  const at = new Date(Date.UTC(2026, 11, 27, 4, 5, 6));
  it.each([
    [{ name: 'shot.PNG', type: 'image/png' }, /^image_261227040506_[0-9a-f]{12}\.PNG$/],
    [{ name: 'image', type: 'image/jpeg' }, /^image_261227040506_[0-9a-f]{12}\.jpg$/],
    [{ name: '', type: 'image/webp' }, /^image_261227040506_[0-9a-f]{12}\.webp$/],
  ])('%j is named %s', (file, pattern) => {
    expect(pastedImageName(file, at)).toMatch(pattern);
  });
});

describe('pasted HTML', () => {
  it.each([
    ['keeps what the editor holds', '<div><strong>b</strong> <em>i</em> <del>s</del></div>', '', '<p><b>b</b> <i>i</i> <s>s</s></p>'],
    ['drops scripts, styles and unknown markup', '<style>p{}</style><p>a<script>alert(1)</script><img src=x onerror=alert(1) alt="pic"></p>', '', '<p>apic</p>'],
    ['drops disallowed links', '<p><a href="javascript:alert(1)">x</a></p>', '', '<p>x</p>'],
    [
      'keeps a mention copied from a composer',
      '<p>hi <mention text="@Ann" indicator="@" data-mention-trigger="@" data-mention-kind="user" data-mention-id="u1" class="corvessa-mention">@Ann</mention></p>',
      '',
      '<p>hi <mention text="@Ann" indicator="@" data-mention-trigger="@" data-mention-kind="user" data-mention-id="u1">@Ann</mention></p>',
    ],
    ['reads plain text as markdown', '', '**b**\nnext', '<p><b>b</b><br>next</p>'],
  ])('%s', (_name, html, text, expected) => {
    expect(normalizePasteHtml(html, text)).toBe(expected);
  });
});

describe('pasted HTML from other editors', () => {
  it.each([
    [
      "another editor's checkbox list",
      '<ul data-type="checkboxList"><li data-checked="true">done</li><li data-checked="false">open</li></ul>',
      '<ul data-type="checkbox"><li checked>done</li><li>open</li></ul>',
    ],
    ['upper-case tags and comments', '<!-- x --><P><STRONG>b</STRONG></P>', '<p><b>b</b></p>'],
    ['a pre block', '<pre><code>a\n  b</code></pre>', '<codeblock><p>a</p><p>  b</p></codeblock>'],
    ['head and title', '<html><head><title>t</title></head><body><p>x</p></body></html>', '<p>x</p>'],
  ])('%s', (_name, html, expected) => {
    expect(normalizePasteHtml(html, '')).toBe(expected);
  });

  it('turns a connector chip into a connector mention only when connector mentions are on', () => {
    const chip = '<p>use <span data-mention-url="mention://gh1?type=connector" aria-label="Mention: /GitHub">/GitHub</span></p>';
    expect(normalizePasteHtml(chip, '', { connectorMentions: true })).toContain('data-mention-kind="connector" data-mention-id="gh1">/GitHub</mention>');
    expect(normalizePasteHtml(chip, '')).toBe('<p>use /GitHub</p>');
  });

  it('inserts nothing for an empty clipboard and reads code pastes as text', () => {
    expect(normalizePasteHtml('', '')).toBe('');
    expect(pastedCodeText('<p><b>one</b></p><p>two<br>three</p>', '')).toBe('one\ntwo\nthree');
    expect(pastedCodeText('<p>x</p>', 'a\r\nb')).toBe('a\nb');
  });
});
