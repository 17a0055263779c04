import { signInForAccessToken } from '../../local-service/src/testing/signIn';

import { ALEX, openComposer, waitForSends, recordedSends } from './composer-page';
import { assert, assertEqual, test } from './harness';

// The composer's model and effort pickers against the room's catalog on the local service: the picker lists the
// catalog's models, and a send carries the chosen model and effort (read from the service's record of the send).

const EFFORTS: Record<string, string> = { Low: 'low', Medium: 'medium', High: 'high', 'Extra High': 'xhigh', Max: 'max' };

async function catalogValues(baseUrl: string, roomId: string): Promise<string[]> {
  const token = await signInForAccessToken(baseUrl, ALEX);
  const res = await fetch(`${baseUrl}/api/v1/models/catalog?reasoning_level=adaptive&channel_id=${roomId}`, { headers: { Authorization: `Bearer ${token}` } });
  const body = (await res.json()) as { model_catalog: { options?: { value: string }[]; choices?: { value: string }[] } };
  return (body.model_catalog.choices ?? body.model_catalog.options ?? []).map((o) => o.value);
}

for (const mode of ['plain', 'rich'] as const) {
  test(`${mode}: the model picker shows the catalog, and a send carries the chosen model and effort`, async ({ baseUrl, context }) => {
    const { page, field, roomId } = await openComposer(context, baseUrl, { mode });
    const values = await catalogValues(baseUrl, roomId);
    assert(values.length > 1, `the catalog offers models besides Auto: ${JSON.stringify(values)}`);

    await page.getByTestId('composer-model-picker').click();
    const items = page.getByRole('menuitemcheckbox');
    await items.nth(1).waitFor({ timeout: 15000 });
    assertEqual(await items.first().innerText(), 'Auto', 'Auto comes first');
    const label = (await items.nth(1).innerText()).trim();
    await items.nth(1).click();
    await page.getByLabel(`Model: ${label}`).waitFor({ timeout: 5000 });

    await page.getByTestId('composer-effort-picker').click();
    const levels = page.getByRole('menuitemcheckbox');
    await levels.first().waitFor({ timeout: 5000 });
    const names = (await levels.allInnerTexts()).map((n) => n.trim());
    const effortLabel = names.filter((n) => n in EFFORTS).at(-1);
    assert(effortLabel, `the model offers a level above adaptive: ${JSON.stringify(names)}`);
    await levels.filter({ hasText: effortLabel }).first().click();
    await page.getByLabel(`Thinking effort: ${effortLabel}`).waitFor({ timeout: 5000 });

    const text = `Which model answers this? ${mode} ${Date.now()}`;
    await field.click();
    await page.keyboard.type(text);
    const before = (await recordedSends(baseUrl)).length;
    await page.keyboard.press('Enter');
    const sent = (await waitForSends(baseUrl, before + 1)).at(-1)!.args;
    assertEqual(sent.message, text, 'message');
    assert(typeof sent.mode === 'string' && sent.mode !== 'brontell-pro' && values.includes(sent.mode), `mode ${sent.mode} is the chosen catalog model`);
    assertEqual(sent.reasoning_effort, EFFORTS[effortLabel], 'reasoning_effort');

    // The choice stays for the next message.
    await page.getByLabel(`Model: ${label}`).waitFor({ timeout: 5000 });
  });
}
