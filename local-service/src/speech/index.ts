import { parseMultipart } from '../chat/multipart';
import { BadRequest, readBody, readJson, sendError, sendJson } from '../http';
import type { IdentityState } from '../auth/identity';
import { personOfRequest } from '../routes/account-gates';
import type { ServiceContext } from '../server';

// Speech input: whether transcription is on, and a transcription that answers a fixed text for every clip (or a
// 503 as an unconfigured server would). A loopback control switches both and lists the clips it was sent.

export const DEFAULT_TRANSCRIPT = 'Dictated through the local service';
const MAX_CLIP_BYTES = 25 * 1024 * 1024;

interface SpeechSettings {
  transcription: boolean;
  text: string;
  /** Answer every transcription with 503. */
  unavailable: boolean;
}

interface ReceivedClip {
  filename: string | undefined;
  contentType: string | undefined;
  bytes: number;
  language: string | null;
  at: number;
}

const defaults = (): SpeechSettings => ({ transcription: true, text: DEFAULT_TRANSCRIPT, unavailable: false });

export function registerSpeechRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  let settings = defaults();
  const clips: ReceivedClip[] = [];
  state.onReset(() => {
    settings = defaults();
    clips.length = 0;
  });

  router.get('/api/speech/capabilities', ({ req, res }) => {
    if (!personOfRequest(identity, req)) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    sendJson(res, 200, { success: true, transcription: settings.transcription });
  });

  router.post('/api/speech/transcribe', async ({ req, res }) => {
    if (!personOfRequest(identity, req)) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    if (settings.unavailable || !settings.transcription) {
      sendError(res, 503, { error: 'Speech transcription is not configured', code: 'speech_unavailable' });
      return;
    }
    const parts = parseMultipart(await readBody(req, MAX_CLIP_BYTES), req.headers['content-type']);
    const audio = parts.find((part) => part.name === 'audio' && part.filename !== undefined);
    if (!audio || audio.body.length === 0) throw new BadRequest('An audio file is required');
    const language = parts.find((part) => part.name === 'language' && part.filename === undefined);
    clips.push({ filename: audio.filename, contentType: audio.contentType, bytes: audio.body.length, language: language ? language.body.toString('utf8') : null, at: Date.now() });
    sendJson(res, 200, { success: true, text: settings.text });
  });

  // {transcription?, text?, unavailable?}: what the next requests answer.
  router.post('/__local/speech', async ({ req, res }) => {
    const body = (await readJson<Record<string, unknown>>(req)) ?? {};
    if (body.transcription !== undefined && typeof body.transcription !== 'boolean') throw new BadRequest('transcription must be a boolean');
    if (body.unavailable !== undefined && typeof body.unavailable !== 'boolean') throw new BadRequest('unavailable must be a boolean');
    if (body.text !== undefined && typeof body.text !== 'string') throw new BadRequest('text must be a string');
    settings = {
      transcription: (body.transcription as boolean | undefined) ?? settings.transcription,
      unavailable: (body.unavailable as boolean | undefined) ?? settings.unavailable,
      text: (body.text as string | undefined) ?? settings.text,
    };
    sendJson(res, 200, settings);
  });

  router.get('/__local/speech', ({ res }) => sendJson(res, 200, { ...settings, clips }));
}
