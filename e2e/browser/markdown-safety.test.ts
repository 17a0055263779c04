import path from 'node:path';

import type { Page } from 'playwright-core';

import { bundleForBrowser } from './bundle';
import { assert, test } from './harness';

const PAGE_PATH = '/__e2e/markdown';
const PWN = 'window.__pwned=(window.__pwned||0)+1';

const SCHEMES = [
  'javascript:window.__pwned=1',
  'JaVaScRiPt:window.__pwned=1',
  ' javascript:window.__pwned=1',
  'java\tscript:window.__pwned=1',
  'data:text/html,<script>window.__pwned=1</script>',
  'vbscript:msgbox(1)',
  'file:///etc/passwd',
  'blob:https://evil.example/1234',
  '//evil.example/path',
];

// Each scheme in every markdown form that makes a link or an image.
const LINK_FORMS = SCHEMES.flatMap((url) => [
  `[click](${url})`,
  `![img](${url})`,
  `<${url}>`,
  `[ref link][r]\n\n[r]: ${url}`,
  `[\\[1\\]](citation://open?url=${encodeURIComponent(url)})`,
]);

const HOSTILE: string[] = [
  ...LINK_FORMS,
  'citation://open?url=javascript%3Awindow.__pwned%3D1',
  '[c](citation://open?url=javascript%3Awindow.__pwned%3D1)',
  '[c](citation://open?url=%20javascript%3Awindow.__pwned%3D1)',
  '[c](citation://javascript:window.__pwned=1)',
  `<img src=x onerror="${PWN}">`,
  `<IMG SRC=x OnError="${PWN}">`,
  `<svg onload="${PWN}"><circle r="5"/></svg>`,
  `<svg><a xlink:href="javascript:${PWN}"><text y="20">x</text></a></svg>`,
  '<iframe src="javascript:window.__pwned=1"></iframe>',
  '<iframe srcdoc="<script>parent.__pwned=1</script>"></iframe>',
  '<a href="&#106;avascript:window.__pwned=1">entity</a>',
  '<a href="jav&#x09;ascript:window.__pwned=1">tab entity</a>',
  '<A HREF="JAVASCRIPT:window.__pwned=1">upper</A>',
  `<a href="https://ok.example" onclick="${PWN}">onclick</a>`,
  `<div onmouseover="${PWN}">hover</div>`,
  `<details open ontoggle="${PWN}">x</details>`,
  `<body onload="${PWN}">`,
  '<script>window.__pwned=1</script>',
  '<object data="javascript:window.__pwned=1"></object>',
  '<embed src="javascript:window.__pwned=1">',
  `<form action="javascript:${PWN}"><button>go</button></form>`,
  `<math><mtext><img src=x onerror="${PWN}"></mtext></math>`,
  `\`<img src=x onerror="${PWN}">\``,
  `| a | b |\n|---|---|\n| <img src=x onerror="${PWN}"> | [x](javascript:window.__pwned=1) |`,
  `- [ ] <img src=x onerror="${PWN}">\n- [x] [t](javascript:window.__pwned=1)`,
  '```mermaid\ngraph TD\n  A["<img src=x onerror=window.__pwned=1>"] --> B\n```',
  '```mermaid\ngraph TD\n  A --> B\n  click A "javascript:window.__pwned=1"\n```',
  '```mermaid\ngraph TD\n  A["<a href=javascript:window.__pwned=1>x</a>"] --> B\n```',
  '$\\href{javascript:window.__pwned=1}{click}$',
  '$$\\href{javascript:window.__pwned=1}{click}$$',
  '$\\url{javascript:window.__pwned=1}$',
  '$\\htmlClass{x}{y}$ $\\htmlData{onload=x}{y}$',
  '\\(\\href{javascript:window.__pwned=1}{x}\\)',
  '```html\n<img src=x onerror="window.__pwned=1">\n```',
  '{@}[evil](javascript:window.__pwned=1)',
  '[x](mention://javascript:window.__pwned=1?type=user)',
  '![x](/api/fs/../../etc/passwd)',
  `<<div>img src=x onerror="${PWN}">`,
  `<st<b>yle>*{background:url(javascript:alert(1))}</style>`,
];

const ALLOWED_URL = /^(https?:|blob:|mailto:|tel:|#|data:image\/gif;base64,R0lGODlhAQABAIAAAAAAAP\/\/\/ywAAAAAAQABAAACAUwAOw==$)/i;
const URL_ATTRS = ['href', 'src', 'xlink:href', 'action', 'formaction', 'srcdoc', 'data', 'poster', 'background', 'srcset'];

async function servePage(page: Page, baseUrl: string, script: string, messages: string[], dark = false): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};` +
    `window.__MESSAGES__=${JSON.stringify(messages).replace(/</g, '\\u003c')};window.__DARK__=${dark};` +
    'window.alert=function(){window.__pwned=(window.__pwned||0)+1};</script>' +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

test('hostile message markdown runs no script, navigates nowhere and leaves no handler or unsafe URL', async ({ baseUrl, newPage }) => {
  assert(HOSTILE.length >= 50, `the corpus has ${HOSTILE.length} inputs`);
  const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
  const page = await newPage();
  const requests: string[] = [];
  page.on('request', (r) => requests.push(r.url()));
  let popups = 0;
  page.on('popup', () => {
    popups += 1;
  });
  await servePage(page, baseUrl, script, HOSTILE);
  await page.goto(`${baseUrl}${PAGE_PATH}`);
  await page.locator(`#m${HOSTILE.length - 1}`).waitFor();
  // Maths and diagrams arrive asynchronously: wait until no placeholder is left.
  await page.waitForFunction(() => document.querySelectorAll('.cv-mermaid').length >= 1 && document.querySelectorAll('.cv-math').length >= 4, null, { timeout: 20000 });
  const startUrl = page.url();

  const findings = await page.evaluate(
    ({ attrs, allowed }) => {
      const re = new RegExp(allowed, 'i');
      const bad: string[] = [];
      const root = document.getElementById('messages') as HTMLElement;
      for (const el of Array.from(root.querySelectorAll('*'))) {
        for (const attr of Array.from(el.attributes)) {
          const name = attr.name.toLowerCase();
          if (name.startsWith('on')) bad.push(`${el.tagName} has ${name}`);
          if (attrs.includes(name) && !re.test(attr.value.trim())) bad.push(`${el.tagName} ${name}=${attr.value}`);
          if (name === 'style' && /url\(|expression\(/i.test(attr.value)) bad.push(`${el.tagName} style ${attr.value}`);
        }
        if (['SCRIPT', 'IFRAME', 'OBJECT', 'EMBED', 'FORM', 'BASE', 'META', 'LINK'].includes(el.tagName.toUpperCase())) bad.push(`element ${el.tagName}`);
      }
      return bad;
    },
    { attrs: URL_ATTRS, allowed: ALLOWED_URL.source },
  );
  assert(findings.length === 0, `unsafe output: ${findings.slice(0, 10).join('; ')}`);

  // Every pressable link is one the view allows; pressing them all runs nothing and goes nowhere.
  const links = page.locator('#messages [role="link"], #messages a');
  const count = await links.count();
  for (let i = 0; i < count; i += 1) await links.nth(i).click({ timeout: 2000 }).catch(() => undefined);
  const pressed = await page.evaluate(() => window.__LINKS__ ?? []);
  const unsafe = pressed.filter((u) => !/^(https?:\/\/|mailto:|tel:|mention:\/\/|citation:\/\/(open\?url=https?%3A|memory\?)|\/(?![/\\]))/i.test(u));
  assert(unsafe.length === 0, `pressable unsafe links: ${unsafe.join(', ')}`);
  const pwned = await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned ?? 0);
  assert(pwned === 0, `a payload ran ${pwned} time(s)`);
  assert(page.url() === startUrl, `the page navigated to ${page.url()}`);
  assert(popups === 0, `${popups} window(s) opened`);
  const off = requests.filter((u) => !u.startsWith(baseUrl) && !u.startsWith('data:') && !u.startsWith('blob:'));
  assert(off.length === 0, `requests left the page's origin: ${off.join(', ')}`);
});
