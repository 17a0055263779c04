import { ScrollViewStyleReset } from 'expo-router/html';
import type { PropsWithChildren } from 'react';

import { SPLASH_ELEMENT_ID } from '@/components/frame/Splash';
import { ENV } from '@/lib/config';
import { buildSmartBannerInitScript } from '@/lib/routes';

// The document every static page shares; it runs in Node at build time only.

const DESCRIPTION =
  'Corvessa is a shared AI workspace. Your team and AI agents work together in real time, choose the right model for every step with no lock-in, and create finished work right in the conversation.';

// Full height, no page scroll, and the dark background before any script runs so dark mode never flashes white.
const BASE_STYLES = `
html, body, #root { height: 100%; }
body { overflow: hidden; margin: 0; background-color: #FFFFFF; font-family: Inter, system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; }
#root { display: flex; flex: 1; }
@media (prefers-color-scheme: dark) { body { background-color: #191919; } }
`;

// The splash covers the page from its first paint until the root layout has its fonts (components/frame/Splash.ts
// fades it out). It sits outside #root so hydration never touches it; the panel colours follow the system scheme.
const SPLASH_STYLES = `
#${SPLASH_ELEMENT_ID} { position: fixed; inset: 0; z-index: 2147483000; display: flex; align-items: center; justify-content: center; background-color: #FFFFFF; opacity: 1; }
#${SPLASH_ELEMENT_ID} .mark { width: 72px; height: 72px; border-radius: 36px; background-color: #8463CE; display: flex; align-items: center; justify-content: center; box-shadow: 0 8px 24px rgba(132, 99, 206, 0.28); animation: corvessa-splash-breathe 1.6s ease-in-out infinite; }
#${SPLASH_ELEMENT_ID} svg { width: 56px; height: 56px; display: block; }
@keyframes corvessa-splash-breathe { 0%, 100% { transform: scale(1); } 50% { transform: scale(0.94); } }
@media (prefers-color-scheme: dark) {
  #${SPLASH_ELEMENT_ID} { background-color: #191919; }
  #${SPLASH_ELEMENT_ID} .mark { box-shadow: 0 8px 24px rgba(0, 0, 0, 0.45); }
}
@media (prefers-reduced-motion: reduce) { #${SPLASH_ELEMENT_ID} .mark { animation: none; } }
`;

// The brand mark: a disc with two waves cut out of it, white on the brand colour.
const BRAND_WAVES = 'M6.5 10.5c1.8-1.5 3.7-1.5 5.5 0s3.7 1.5 5.5 0M6.5 14.5c1.8-1.5 3.7-1.5 5.5 0s3.7 1.5 5.5 0';

function SplashMark() {
  return (
    <div id={SPLASH_ELEMENT_ID} aria-hidden="true" data-state="shown">
      <div className="mark">
        <svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg">
          <mask id="corvessa-splash-cut">
            <rect width="24" height="24" fill="#fff" />
            <path d={BRAND_WAVES} fill="none" stroke="#000" strokeWidth="1.75" strokeLinecap="round" />
          </mask>
          <circle cx="12" cy="12" r="10" fill="#fff" mask="url(#corvessa-splash-cut)" />
        </svg>
      </div>
    </div>
  );
}

const FONTS = [
  { family: 'Inter', file: 'Inter.woff2', style: 'normal' },
  { family: 'InterItalic', file: 'InterItalic.woff2', style: 'italic' },
  { family: 'RobotoMono', file: 'RobotoMono.woff2', style: 'normal' },
  { family: 'RobotoMonoItalic', file: 'RobotoMonoItalic.woff2', style: 'italic' },
];
const FONT_DIR = '/assets/assets/fonts/';
const FONT_FACES = FONTS.map(
  ({ family, file, style }) =>
    `@font-face { font-family: "${family}"; src: url("${FONT_DIR}${file}") format("woff2"); font-weight: 100 900; font-style: ${style}; font-display: auto; }`,
).join('\n');

export default function Root({ children }: PropsWithChildren) {
  return (
    <html lang="en">
      <head>
        <title>Corvessa</title>
        <meta charSet="utf-8" />
        <meta
          name="viewport"
          content="width=device-width, initial-scale=1, shrink-to-fit=no, maximum-scale=1.0, user-scalable=no"
        />
        <meta httpEquiv="X-UA-Compatible" content="IE=edge" />
        <meta name="color-scheme" content="light dark" />
        <meta name="description" content={DESCRIPTION} />
        <meta property="og:type" content="website" />
        <meta property="og:site_name" content="Corvessa" />
        <meta property="og:title" content="Corvessa — One context. Every possibility." />
        <meta property="og:description" content={DESCRIPTION} />
        <meta property="og:image" content={`${ENV.appUrl}/site-assets/img/og-card.png`} />
        <meta property="og:image:width" content="1200" />
        <meta property="og:image:height" content="630" />
        <meta property="og:image:alt" content="Corvessa — people and AI agents in one shared conversation" />
        <meta name="twitter:card" content="summary_large_image" />
        <link rel="apple-touch-icon" sizes="180x180" href="/apple-touch-icon.png" />
        <link rel="manifest" href="/manifest.json" />
        <meta name="theme-color" content="#8463CE" />
        <style id="corvessa-base" dangerouslySetInnerHTML={{ __html: BASE_STYLES }} />
        <style id="corvessa-splash-styles" dangerouslySetInnerHTML={{ __html: SPLASH_STYLES }} />
        <script id="corvessa-smart-banner" dangerouslySetInnerHTML={{ __html: buildSmartBannerInitScript() }} />
        <ScrollViewStyleReset />
        <style id="corvessa-fonts" dangerouslySetInnerHTML={{ __html: FONT_FACES }} />
        {FONTS.map(({ file }) => (
          <link key={file} rel="preload" href={`${FONT_DIR}${file}`} as="font" type="font/woff2" crossOrigin="" />
        ))}
        <link rel="icon" href="/favicon.ico" />
      </head>
      <body>
        <SplashMark />
        {children}
      </body>
    </html>
  );
}
