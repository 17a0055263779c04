import { startLocalService } from './server';

// `npm run local-service`: the local stand-in for the service on 127.0.0.1 (PORT, default 3000).
async function main() {
  const raw = process.env.PORT ?? '3000';
  const port = Number(raw);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`local-service: PORT must be a port number, got "${raw}"`);
    process.exit(2);
  }
  // LOCAL_SERVICE_UPDATE_KEY: the update-signing key of test builds (build/shell/update-test/update-test.key).
  const keyFile = process.env.LOCAL_SERVICE_UPDATE_KEY;
  const service = await startLocalService({ port, distDir: process.env.LOCAL_SERVICE_DIST, updates: keyFile ? { keyFile } : undefined });
  console.log(`local-service listening on ${service.url}`);
  const stop = () => {
    service.close().then(() => process.exit(0));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((error) => {
  console.error('local-service:', error instanceof Error ? error.message : error);
  process.exit(1);
});
