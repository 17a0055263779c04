import type { ServiceContext } from '../server';

// The support address is a deployment setting; locally it points here, so "Contact support" opens a page that
// says where it would lead instead of the app's not-found screen.
const PAGE = `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>Corvessa support (local)</title>
<style>body{font:16px/1.5 system-ui,sans-serif;margin:0;display:grid;place-items:center;min-height:100vh;background:#f7f7f8;color:#1f1f23}
main{max-width:32rem;padding:2rem;background:#fff;border:1px solid #e4e4e7;border-radius:12px}
@media (prefers-color-scheme:dark){body{background:#191919;color:#ececef}main{background:#232326;border-color:#3a3a3f}}</style>
</head><body><main><h1>Corvessa support</h1>
<p>This is the local stand-in service. In a deployment, "Contact support" opens the support address set in
<code>EXPO_PUBLIC_SUPPORT_URL</code>.</p></main></body></html>`;

export function registerSupportRoutes({ router }: ServiceContext): void {
  router.get('/support', ({ res }) => {
    res.writeHead(200, {
      'Content-Type': 'text/html; charset=utf-8',
      'Cache-Control': 'no-store',
      'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'",
    });
    res.end(PAGE);
  });
}
