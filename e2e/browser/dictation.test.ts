import { SEEDED_WORKSPACE } from '../../local-service/src/routes/workspaces';
import { openGateway } from '../../local-service/src/testing/gatewayClient';

import { openAgentRoom, openTaskSession } from './agent-task-page';
import { launchChromium } from './chromium';
import { composerText, openComposer, type ComposerMode } from './composer-page';
import { assertEqual, test } from './harness';
import { control, waitFor } from './realtime-page';

// Dictation in the room composer with Chromium's fake microphone: the clip goes to the service, and the text it
// answers lands in the draft (plain: on a new line; rich: as a new paragraph). A service without transcription
// (503) turns dictation off for the screen.

const MEDIA_ARGS = ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--disable-quic'];

interface SpeechLog {
  clips: { filename: string; language: string | null; bytes: number }[];
}
const speechLog = async (baseUrl: string): Promise<SpeechLog> => (await fetch(`${baseUrl}/__local/speech`)).json();

for (const mode of ['plain', 'rich'] as ComposerMode[]) {
  test(`${mode}: a dictated clip is transcribed by the service and its text added to the draft`, async ({ baseUrl }) => {
    const text = `Dictated in ${mode} ${Date.now()}`;
    await control(baseUrl, '/__local/speech', { text });
    const browser = await launchChromium(MEDIA_ARGS);
    try {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'en-GB', permissions: ['microphone'] });
      const { page, field } = await openComposer(context, baseUrl, { mode });
      await field.click();
      await page.keyboard.type('Notes  ');
      await page.getByTestId('composer-dictate').click();
      await page.locator('[data-testid=dictation-bar][data-state=recording]').waitFor({ timeout: 15000 });
      // A running dictation holds the send.
      assertEqual(await page.getByTestId('composer-send').isDisabled(), true, 'send while recording');
      await page.getByTestId('dictation-done').click();
      await page.getByTestId('dictation-bar').waitFor({ state: 'detached', timeout: 30000 });
      const shown = await waitFor(() => composerText(page, mode), (value) => value.includes(text), 15000, 'the transcript in the composer');
      assertEqual(shown.replace(/\n+/g, '\n').trim(), `Notes\n${text}`, 'the draft with the transcript');
      const { clips } = await speechLog(baseUrl);
      assertEqual(clips.length, 1, 'one clip uploaded');
      assertEqual(clips[0].filename, 'recording.webm', 'the upload name');
      assertEqual(clips[0].language, 'en', 'the primary language subtag of en-GB');
    } finally {
      await browser.close();
    }
  });
}

test('a service answering 503 shows "Dictation unavailable" and takes the microphone away', async ({ baseUrl }) => {
  await control(baseUrl, '/__local/speech', { unavailable: true });
  const browser = await launchChromium(MEDIA_ARGS);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, permissions: ['microphone'] });
    const { page, field } = await openComposer(context, baseUrl, { mode: 'plain' });
    await field.click();
    await page.keyboard.type('Kept as typed');
    await page.getByTestId('composer-dictate').click();
    await page.locator('[data-testid=dictation-bar][data-state=recording]').waitFor({ timeout: 15000 });
    await page.getByTestId('dictation-done').click();
    await page.getByText('Dictation is not configured on this server.').first().waitFor({ timeout: 30000 });
    await page.getByTestId('composer-dictate').waitFor({ state: 'detached', timeout: 10000 });
    assertEqual(await composerText(page, 'plain'), 'Kept as typed', 'the draft is unchanged');
  } finally {
    await browser.close();
  }
});

test('the work-session composer adds a dictated text to its draft on a new line', async ({ baseUrl }) => {
  const text = `Session dictation ${Date.now()}`;
  await control(baseUrl, '/__local/speech', { text });
  const browser = await launchChromium(MEDIA_ARGS);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, permissions: ['microphone'] });
    const { token, roomId, page, roomKey } = await openAgentRoom(baseUrl, () => context.newPage(), 'session-dictation');
    const gateway = await openGateway(baseUrl, token, SEEDED_WORKSPACE.id);
    try {
      await openTaskSession(baseUrl, { page, roomId, roomKey }, gateway, 'Please draft the launch plan for dictation', 'dictation-task-1');
      // The session waits on its question: its composer stays open.
      await page.getByTestId('session-question-panel').waitFor({ timeout: 40000 });
      const composer = page.getByTestId('session-composer');
      const input = page.getByTestId('session-composer-input');
      await input.fill('Plan  ');
      await composer.getByTestId('composer-dictate').click();
      await composer.locator('[data-testid=dictation-bar][data-state=recording]').waitFor({ timeout: 15000 });
      if (process.env.DICTATION_SHOTS) await page.screenshot({ path: `${process.env.DICTATION_SHOTS}/session-dictation-recording.png` });
      await composer.getByTestId('dictation-done').click();
      await composer.getByTestId('dictation-bar').waitFor({ state: 'detached', timeout: 30000 });
      await waitFor(() => input.inputValue(), (value) => value === `Plan\n${text}`, 15000, 'the transcript in the session draft');
    } finally {
      await gateway.close();
    }
  } finally {
    await browser.close();
  }
});
