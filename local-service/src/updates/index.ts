import { readFileSync, realpathSync, statSync } from 'node:fs';
import path from 'node:path';

import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import { DEFAULT_CLIENT_VERSION } from '../routes/client-version';
import { DESKTOP_BUILDS } from '../routes/downloads';
import type { ServiceContext } from '../server';

import { parseSecretKey, publicKeyFile, signFile, type SigningKey } from './signing';

// The update server: the desktop manifest that browsers read for their download links and the shell's updater
// for updates. By default it offers the client's own version (so no update), with the browsers' download pages.
// Given a signing key at start (the test builds' key pair), a loopback control makes it serve a program file as
// the Linux update of a higher version, signed with that key, or with one byte changed after signing.

export const DESKTOP_MANIFEST_PATH = '/corvessa/latest/latest.json';
// The manifest's platform key of the shell's Linux build.
export const LINUX_PLATFORM = 'linux-x86_64';

const CURRENT_VERSION = DEFAULT_CLIENT_VERSION.latest_version.windows;

export interface UpdateOptions {
  // An unencrypted minisign secret-key file.
  keyFile?: string;
}

interface ServedUpdate {
  version: string;
  fileName: string;
  bytes: Buffer;
  signature: string; // the signature file, base64 in the manifest
  pubDate: string;
}

interface UpdateRequest {
  version?: unknown;
  program?: unknown;
  tamper?: unknown;
}

const SEMVER = /^\d+\.\d+\.\d+(-[0-9A-Za-z.-]+)?$/;

export function registerUpdateRoutes({ state, router, origin }: ServiceContext, options: UpdateOptions = {}): void {
  const key: SigningKey | undefined = options.keyFile ? parseSecretKey(readFileSync(options.keyFile, 'utf8')) : undefined;
  // Only the programs beside the key (the test builds' folder) are served: the control names a file, never any path.
  const programDir = options.keyFile ? realpathSync(path.dirname(options.keyFile)) : undefined;
  let served: ServedUpdate | undefined;
  state.onReset(() => {
    served = undefined;
  });

  router.get(DESKTOP_MANIFEST_PATH, ({ res }) => {
    const platforms: Record<string, { url: string; signature?: string }> = Object.fromEntries(
      DESKTOP_BUILDS.map((build) => [build.platform, { url: `${origin()}/downloads/${build.files[0]}` }]),
    );
    if (served) platforms[LINUX_PLATFORM] = { url: `${origin()}/updates/${served.fileName}`, signature: Buffer.from(served.signature).toString('base64') };
    sendJson(res, 200, {
      version: served?.version ?? CURRENT_VERSION,
      notes: served ? `Corvessa ${served.version}` : '',
      pub_date: served?.pubDate ?? new Date(0).toISOString(),
      platforms,
    });
  });

  router.get('/updates/:file', ({ res, params }) => {
    if (!served || params.file !== served.fileName) {
      sendError(res, 404, { error: 'No such update', code: 'not_found' });
      return;
    }
    res.writeHead(200, {
      'Content-Type': 'application/octet-stream',
      'Content-Length': served.bytes.length,
      'Cache-Control': 'no-store',
    });
    res.end(served.bytes);
  });

  // {version, program: absolute path of the file to serve, in the key's folder; tamper?: true}
  router.post('/__local/updates', async ({ req, res }) => {
    if (!key || !programDir) throw new BadRequest('the service was started without an update signing key');
    const input = (await readJson<UpdateRequest>(req)) ?? {};
    if (typeof input.version !== 'string' || !SEMVER.test(input.version)) throw new BadRequest('version must be a semantic version');
    if (typeof input.program !== 'string' || !path.isAbsolute(input.program)) throw new BadRequest('program must be an absolute path');
    if (!statSync(input.program, { throwIfNoEntry: false })?.isFile()) throw new BadRequest('program must be a file');
    const real = realpathSync(input.program);
    if (path.dirname(real) !== programDir) throw new BadRequest('program must be a file beside the signing key');
    const bytes = readFileSync(real);
    const fileName = `corvessa_${input.version}_${LINUX_PLATFORM}`;
    const signature = signFile(key, bytes, `timestamp:${Math.floor(Date.now() / 1000)}\tfile:${fileName}\thashed`);
    // The file changes after it was signed, as a tampered mirror would serve it.
    if (input.tamper === true) bytes[bytes.length >> 1] ^= 0x01;
    served = { version: input.version, fileName, bytes, signature, pubDate: new Date().toISOString() };
    sendJson(res, 200, { version: served.version, url: `${origin()}/updates/${fileName}`, size: bytes.length });
  });

  router.get('/__local/updates/key', ({ res }) => {
    if (!key) sendError(res, 404, { error: 'No update signing key', code: 'not_found' });
    else sendJson(res, 200, { public_key: publicKeyFile(key) });
  });

  router.delete('/__local/updates', ({ res }) => {
    served = undefined;
    sendEmpty(res);
  });
}
