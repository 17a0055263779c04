import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import path from 'node:path';

import { GatewayStreams } from './gateway';
import { BadRequest, isLoopback, sendEmpty, sendError } from './http';
import { Router } from './router';
import { registerRoutes } from './routes';
import { ServiceState, type RequestRecord } from './state';
import { resolveStatic, sendStatic } from './static';
import type { UpdateOptions } from './updates';

export const HOST = '127.0.0.1';
// The desktop shell's local origin.
export const SHELL_ORIGIN = 'corvessa://app';

export interface LocalServiceOptions {
  port?: number;
  distDir?: string;
  quiet?: boolean;
  // The update server's signing key (see src/updates).
  updates?: UpdateOptions;
}

export interface LocalService {
  server: Server;
  url: string;
  port: number;
  state: ServiceState;
  router: Router;
  close(): Promise<void>;
}

export type UpgradeHandler = (req: IncomingMessage, socket: Duplex, head: Buffer) => void;

export interface ServiceContext {
  state: ServiceState;
  router: Router;
  origin: () => string;
  // WebSocket endpoints by exact path.
  upgrades: Map<string, UpgradeHandler>;
  // The realtime gateway's streams: the chat core registers its room streams there.
  gateway: GatewayStreams;
  updates?: UpdateOptions;
}

const API_PREFIXES = ['/api/', '/ws/', '/user_management/'];

// The credentials this service takes in URLs (one-time tickets, sign-in state and codes) stay out of the log.
const CREDENTIAL_PARAMS = new Set(['ticket', 'state', 'session_id', 'code', 'code_verifier', 'refresh_token']);

function loggedQuery(url: URL): string {
  if (!url.search) return '';
  const params = new URLSearchParams(url.search);
  for (const key of new Set(params.keys())) if (CREDENTIAL_PARAMS.has(key)) params.set(key, 'redacted');
  return `?${params.toString()}`;
}

export function credentialsOf(req: IncomingMessage): Pick<RequestRecord, 'auth' | 'cookies'> {
  const header = req.headers.authorization;
  const auth = !header ? 'none' : /^bearer\s+\S/i.test(header) ? 'bearer' : 'other';
  return { auth, cookies: Boolean(req.headers.cookie) };
}

function isApiPath(pathname: string): boolean {
  return API_PREFIXES.some((prefix) => pathname.startsWith(prefix)) || pathname === '/api';
}

export async function startLocalService(options: LocalServiceOptions = {}): Promise<LocalService> {
  const distDir = path.resolve(options.distDir ?? path.join(__dirname, '..', '..', 'dist', 'web'));
  const state = new ServiceState();
  const router = new Router();
  let port = options.port ?? 3000;
  const origin = () => `http://${HOST}:${port}`;
  const allowedOrigins = () => new Set([origin(), `http://localhost:${port}`, SHELL_ORIGIN]);
  const context: ServiceContext = { state, router, origin, upgrades: new Map(), gateway: new GatewayStreams(), updates: options.updates };
  registerRoutes(context);

  // The client is pointed at the origin it was loaded from (127.0.0.1 or localhost), so its API calls stay
  // same-origin.
  const runtimeEnv = (req: IncomingMessage): Record<string, string> => {
    const host = req.headers.host;
    const base = host === `localhost:${port}` ? `http://localhost:${port}` : origin();
    return {
      EXPO_PUBLIC_API_URL: base,
      EXPO_PUBLIC_APP_URL: base,
      EXPO_PUBLIC_WORKOS_API_URL: base,
      EXPO_PUBLIC_APP_STAGE: 'local',
    };
  };

  const applyCors = (req: IncomingMessage, res: ServerResponse): boolean => {
    const requestOrigin = req.headers.origin;
    if (!requestOrigin || !allowedOrigins().has(requestOrigin)) return false;
    res.setHeader('Access-Control-Allow-Origin', requestOrigin);
    res.setHeader('Access-Control-Allow-Credentials', 'true');
    res.setHeader('Vary', 'Origin');
    return true;
  };

  const handle = async (req: IncomingMessage, res: ServerResponse) => {
    const method = (req.method ?? 'GET').toUpperCase();
    const url = new URL(req.url ?? '/', origin());
    const pathname = url.pathname;
    const corsAllowed = applyCors(req, res);
    res.on('finish', () => {
      if (!pathname.startsWith('/__local/')) {
        state.requests.push({ method, path: pathname, query: loggedQuery(url), status: res.statusCode, at: Date.now(), ...credentialsOf(req) });
      }
    });

    if (method === 'OPTIONS') {
      if (corsAllowed) {
        res.setHeader('Access-Control-Allow-Methods', 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS');
        res.setHeader(
          'Access-Control-Allow-Headers',
          req.headers['access-control-request-headers'] ?? 'Content-Type, Authorization, X-Agent-Progress-Version',
        );
        res.setHeader('Access-Control-Max-Age', '600');
      }
      sendEmpty(res);
      return;
    }

    if (pathname.startsWith('/__local/') && !isLoopback(req)) {
      sendError(res, 403, { error: 'Control routes answer loopback clients only', code: 'forbidden' });
      return;
    }

    if (isApiPath(pathname)) {
      const mode = state.takeErrorMode(method, pathname);
      if (mode) {
        if (mode.status === 204) sendEmpty(res);
        else sendError(res, mode.status, mode.body ?? { error: `HTTP ${mode.status}` });
        return;
      }
    }

    const found = router.match(method, pathname);
    if (found && 'handler' in found) {
      await found.handler({ req, res, url, params: found.params });
      return;
    }
    if (found) {
      sendError(res, 405, { error: 'Method not allowed', code: 'method_not_allowed' });
      return;
    }
    if (isApiPath(pathname) || pathname.startsWith('/__local/')) {
      sendError(res, 404, { error: 'Not found', code: 'not_found' });
      return;
    }
    if (method !== 'GET' && method !== 'HEAD') {
      sendError(res, 405, { error: 'Method not allowed', code: 'method_not_allowed' });
      return;
    }
    const result = await resolveStatic(distDir, pathname);
    if (!result) {
      sendError(res, 404, { error: 'The web client is not built; run `make web`', code: 'not_built' });
      return;
    }
    await sendStatic(res, result, runtimeEnv(req), method === 'HEAD', req.headers['accept-encoding']);
  };

  const server = createServer((req, res) => {
    handle(req, res).catch((error: unknown) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (error instanceof BadRequest) sendError(res, 400, { error: error.message, code: 'bad_request' });
      else {
        if (!options.quiet) console.error('local-service:', error);
        sendError(res, 500, { error: 'Internal error', code: 'internal' });
      }
    });
  });

  // Upgraded sockets are no longer the HTTP server's connections: close() ends them itself.
  const upgraded = new Set<Duplex>();
  server.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    upgraded.add(socket);
    socket.once('close', () => upgraded.delete(socket));
    const pathname = new URL(req.url ?? '/', origin()).pathname;
    // Sockets with an id in the last segment register their folder ("/ws/v1/live/").
    const upgrade = context.upgrades.get(pathname) ?? context.upgrades.get(pathname.replace(/[^/]+$/, ''));
    if (upgrade) upgrade(req, socket, head);
    else socket.destroy();
  });

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      port = (server.address() as AddressInfo).port;
      resolve();
    });
  });

  return {
    server,
    get url() {
      return origin();
    },
    get port() {
      return port;
    },
    state,
    router,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections?.();
        for (const socket of upgraded) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
