import type { Browser, BrowserContext, CDPSession, Locator, Page } from 'playwright-core';

// Touch input for phone-sized pages: a context that reports a touch screen, and fingers driven through CDP so the
// page sees the browser's own touch events (and the click that follows a lift).

export const PHONE = { width: 390, height: 844 };

export function phoneContext(browser: Browser, dark = false): Promise<BrowserContext> {
  return browser.newContext({ viewport: PHONE, hasTouch: true, isMobile: true, colorScheme: dark ? 'dark' : 'light' });
}

const until = (page: Page, ms: number) => page.waitForFunction((end) => Date.now() >= end, Date.now() + ms);

async function centre(locator: Locator): Promise<{ x: number; y: number }> {
  const box = await locator.boundingBox();
  if (!box) throw new Error('the element to touch is not on screen');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** A finger held on the element's centre for `ms`, then lifted. */
export async function longPress(cdp: CDPSession, page: Page, target: Locator, ms = 650): Promise<void> {
  const { x, y } = await centre(target);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await until(page, ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

/** A finger drawn sideways across the element's centre by `dx` pixels in a few steps. */
export async function swipe(cdp: CDPSession, target: Locator, dx: number): Promise<void> {
  const { x, y } = await centre(target);
  const from = x - dx / 2;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from, y }] });
  for (let step = 1; step <= 5; step += 1) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from + (dx * step) / 5, y }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
