import type { Page } from 'playwright-core';

// Sign-in through the login page and the service's sign-in page, for tests of signed-in pages.

/** From a page showing the login card, through the service's sign-in page and back to /login. */
export async function signInFromLoginPage(page: Page, email: string): Promise<void> {
  const button = page.getByRole('button', { name: 'Continue with Email' });
  await button.waitFor({ timeout: 20000 });
  await Promise.all([page.waitForURL(/\/auth\/sign-in/, { timeout: 20000 }), button.click()]);
  await page.fill('input[name=email]', email);
  await Promise.all([page.waitForURL(/\/login\?/), page.click('button[type=submit]')]);
}

export async function signInThroughLogin(page: Page, baseUrl: string, email = 'tester@example.com', returnTo?: string): Promise<void> {
  await page.goto(`${baseUrl}/login${returnTo ? `?returnTo=${encodeURIComponent(returnTo)}` : ''}`);
  await signInFromLoginPage(page, email);
  const target = returnTo ?? '/h';
  await page.waitForURL((url) => url.pathname + url.search === target, { timeout: 20000 });
}
