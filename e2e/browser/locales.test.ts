import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { assert, test, type TestContext } from './harness';

// The login page, home and the profile menu in every language but English, wide and on a phone, light and dark: no
// label left in English, nothing wider than the window, no tab, button or menu label cut off or broken over two
// lines. With SCREENSHOT_DIR set, each view is also saved there as a PNG.

const LOCALES = path.resolve(__dirname, '..', '..', 'lib', 'i18n', 'locales');
const SHOTS = process.env.SCREENSHOT_DIR ? path.resolve(process.env.SCREENSHOT_DIR) : null;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });

type Flat = Map<string, string>;

function flatten(tree: Record<string, unknown>, prefix: string, out: Flat): void {
  for (const [key, value] of Object.entries(tree)) {
    if (typeof value === 'string') out.set(prefix + key, value);
    else if (value && typeof value === 'object') flatten(value as Record<string, unknown>, `${prefix}${key}.`, out);
  }
}

function table(lang: string): Flat {
  const out: Flat = new Map();
  for (const file of readdirSync(path.join(LOCALES, lang)).filter((f) => f.endsWith('.json'))) {
    flatten(JSON.parse(readFileSync(path.join(LOCALES, lang, file), 'utf8')), `${file.replace(/\.json$/, '')}:`, out);
  }
  return out;
}

const english = table('en');

/** English texts that would be wrong on a page in `lang`: translated there, and not also some text of `lang`. */
function untranslatedEnglish(lang: string): Set<string> {
  const own = table(lang);
  const ownTexts = new Set(own.values());
  const out = new Set<string>();
  for (const [key, text] of english) {
    if (key.startsWith('translation:drives.') || text.includes('{{')) continue;
    if (own.get(key) !== text && !ownTexts.has(text)) out.add(text.trim());
  }
  return out;
}


// What the page shows: visible text lines and accessible labels; its widest extent; control labels clipped by their
// box or wrapped onto a second line.
function inspect(page: Page): Promise<{ texts: string[]; overflow: number; cut: string[]; wrapped: string[] }> {
  return page.evaluate(() => {
    const visible = (el: Element) => {
      const r = el.getBoundingClientRect();
      const s = getComputedStyle(el);
      return r.width > 0 && r.height > 0 && s.visibility !== 'hidden' && s.display !== 'none';
    };
    const texts = new Set<string>();
    for (const line of document.body.innerText.split('\n')) if (line.trim()) texts.add(line.trim());
    for (const el of document.querySelectorAll('[aria-label], [placeholder], [title]')) {
      if (!visible(el)) continue;
      for (const attr of ['aria-label', 'placeholder', 'title']) {
        const v = el.getAttribute(attr);
        if (v?.trim()) texts.add(v.trim());
      }
    }
    const cut: string[] = [];
    const wrapped: string[] = [];
    for (const el of document.querySelectorAll('[role=button], [role=menuitem], [role=tab], button')) {
      if (!visible(el)) continue;
      for (const node of [el, ...el.querySelectorAll('*')]) {
        const h = node as HTMLElement;
        const label = h.childElementCount === 0 ? h.innerText?.trim() : '';
        if (!label) continue;
        if (h.scrollWidth > h.clientWidth + 1 || h.scrollHeight > h.clientHeight + 1) {
          const s = getComputedStyle(h);
          if (s.overflow !== 'visible' || s.textOverflow === 'ellipsis') cut.push(label);
        }
        // One label, several line boxes: it broke over lines.
        const range = document.createRange();
        range.selectNodeContents(h);
        const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (lines.size > 1 && label.length < 40) wrapped.push(label);
      }
    }
    return { texts: [...texts], overflow: document.documentElement.scrollWidth - window.innerWidth, cut, wrapped };
  });
}

async function settle(page: Page): Promise<void> {
  await page.waitForSelector('#corvessa-splash', { state: 'detached', timeout: 15000 });
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  // Two frames: layout after the last style change.
  await page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
}

const VIEWPORTS = { wide: { width: 1440, height: 900 }, phone: { width: 390, height: 844 } } as const;
const LANGUAGES = [
  { lang: 'de', locale: 'de-DE' },
  { lang: 'es', locale: 'es-ES' },
  { lang: 'fr', locale: 'fr-FR' },
  { lang: 'ja', locale: 'ja-JP' },
  { lang: 'zh-CN', locale: 'zh-CN' },
  { lang: 'zh-TW', locale: 'zh-TW' },
] as const;

for (const { lang, locale } of LANGUAGES) {
  for (const [size, viewport] of Object.entries(VIEWPORTS)) {
    test(`${lang} ${size}: login, home and the profile menu are translated and fit`, async (ctx: TestContext) => {
      const own = table(lang);
      const tx = (key: string) => {
        const text = own.get(key);
        if (text === undefined) throw new Error(`${lang} has no ${key}`);
        return text;
      };
      const wrongEnglish = untranslatedEnglish(lang);
      const problems: string[] = [];
      const context = await ctx.browser.newContext({ viewport, locale });
      // tsx names the helpers inside page.evaluate() through a __name() that the page lacks.
      await context.addInitScript('globalThis.__name = (fn) => fn;');
      try {
        const page = await context.newPage();
        const check = async (view: string, open?: () => Promise<void>) => {
          for (const colorScheme of ['light', 'dark'] as const) {
            await page.emulateMedia({ colorScheme });
            if (open) await open();
            await settle(page);
            const found = await inspect(page);
            const left = found.texts.filter((text) => wrongEnglish.has(text));
            const where = `${lang} ${size} ${colorScheme} ${view}`;
            if (left.length) problems.push(`${where}: English left: ${left.join(' | ')}`);
            if (found.overflow > 0) problems.push(`${where}: ${found.overflow} px wider than the window`);
            if (found.cut.length) problems.push(`${where}: cut off: ${found.cut.join(' | ')}`);
            if (found.wrapped.length) problems.push(`${where}: over two lines: ${found.wrapped.join(' | ')}`);
            if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `${lang}-${size}-${colorScheme}-${view}.png`) });
          }
        };

        await page.goto(`${ctx.baseUrl}/login`);
        const emailButton = page.getByRole('button', { name: tx('translation:login.continueWithEmail') });
        await emailButton.waitFor({ timeout: 20000 });
        await check('login');

        await Promise.all([page.waitForURL(/\/auth\/sign-in/, { timeout: 20000 }), emailButton.click()]);
        await page.fill('input[name=email]', `${lang}-${size}@example.com`);
        await Promise.all([page.waitForURL(/\/login\?/), page.click('button[type=submit]')]);
        await page.waitForURL((url) => url.pathname === '/h', { timeout: 20000 });
        // Wide, the main area shows the compose view beside the side panel's rooms; on a phone home is the room list.
        const homeText = size === 'phone' ? tx('translation:home.recents.title') : tx('translation:compose.question');
        await page.getByText(homeText, { exact: true }).first().waitFor({ timeout: 20000 });
        await check('home');

        if (size === 'wide') {
          const item = page.getByRole('menuitem', { name: tx('profile:manageProfiles'), exact: true });
          await check('profile-menu', async () => {
            if (await item.isVisible()) return;
            await page.getByRole('button', { name: tx('translation:components.navbar.profile') }).first().click();
            await item.waitFor({ timeout: 10000 });
          });
        } else {
          // On a phone the profile page holds the profile menu.
          await page.goto(`${ctx.baseUrl}/profile`);
          await page.getByRole('button', { name: tx('profile:logOutOfAllProfiles') }).waitFor({ timeout: 20000 });
          await check('profile-menu');
        }
      } finally {
        await context.close();
      }
      assert(problems.length === 0, problems.join('\n'));
    });
  }
}
