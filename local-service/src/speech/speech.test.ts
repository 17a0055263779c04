import { localServiceFixture } from '../testing/service';

import { DEFAULT_TRANSCRIPT } from './index';

const local = localServiceFixture();

const control = (body: unknown) => fetch(`${local.url}/__local/speech`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

function clipForm(language?: string): FormData {
  const form = new FormData();
  form.append('audio', new Blob([Buffer.from('voice')], { type: 'audio/webm;codecs=opus' }), 'recording.webm');
  if (language) form.append('language', language);
  return form;
}

const transcribe = (form: FormData, auth = true) =>
  fetch(`${local.url}/api/speech/transcribe`, { method: 'POST', body: form, headers: auth ? { Authorization: `Bearer ${local.token}` } : {} });

describe('speech', () => {
  test('capabilities follow the control, and only for a signed-in person', async () => {
    const anonymous = await fetch(`${local.url}/api/speech/capabilities`);
    expect(anonymous.status).toBe(401);
    const on = await fetch(`${local.url}/api/speech/capabilities`, { headers: { Authorization: `Bearer ${local.token}` } });
    expect(await on.json()).toEqual({ success: true, transcription: true });
    await control({ transcription: false });
    const off = await fetch(`${local.url}/api/speech/capabilities`, { headers: { Authorization: `Bearer ${local.token}` } });
    expect(await off.json()).toEqual({ success: true, transcription: false });
  });

  test('a clip is answered with the fixed text and recorded with its name and language', async () => {
    const res = await transcribe(clipForm('de'));
    expect(await res.json()).toEqual({ success: true, text: DEFAULT_TRANSCRIPT });
    await control({ text: 'second clip' });
    expect(await (await transcribe(clipForm())).json()).toEqual({ success: true, text: 'second clip' });
    const { clips } = await (await fetch(`${local.url}/__local/speech`)).json();
    expect(clips).toEqual([
      expect.objectContaining({ filename: 'recording.webm', contentType: 'audio/webm;codecs=opus', bytes: 5, language: 'de' }),
      expect.objectContaining({ language: null }),
    ]);
  });

  const languageOnly = () => {
    const form = new FormData();
    form.append('language', 'en');
    return form;
  };
  test.each([
    ['switched unavailable: 503', { unavailable: true }, clipForm, true, 503],
    ['signed out: 401', {}, clipForm, false, 401],
    ['without audio: 400', {}, languageOnly, true, 400],
  ])('%s', async (_name, settings, form, auth, status) => {
    await control(settings);
    expect((await transcribe(form(), auth)).status).toBe(status);
  });
});
