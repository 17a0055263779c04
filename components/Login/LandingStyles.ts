import type { CSSProperties } from 'react';

import { FONT_FAMILY, sharedTokens, type Theme } from '@/lib/theme';

// The landing page is plain HTML with its own style sheet. Every colour comes from the theme as a custom
// property on the page's root, so the sheet itself is static and follows the light and dark sets.
export function landingThemeVars(theme: Theme): CSSProperties {
  const dark = theme.colorScheme === 'dark';
  const c = theme.color;
  return {
    '--cvr-font': `"${FONT_FAMILY.sans}", system-ui, sans-serif`,
    '--cvr-bg': theme.background,
    '--cvr-band': theme.panel.dock,
    '--cvr-card': theme.panel.card,
    '--cvr-raised': dark ? c.gray[5] : theme.white,
    '--cvr-sunken': c.gray[0],
    '--cvr-text': theme.text,
    '--cvr-muted': theme.secondary,
    '--cvr-faint': c.gray[30],
    '--cvr-line': theme.border.subtle,
    '--cvr-line-strong': c.gray[10],
    '--cvr-glass': theme.glass.fill,
    '--cvr-accent': c.purple[60],
    '--cvr-accent-strong': c.purple[70],
    '--cvr-accent-soft': c.purple[5],
    '--cvr-accent-tint': c.purple[10],
    '--cvr-on-accent': theme.white,
    '--cvr-blue': c.blue[60],
    '--cvr-blue-soft': c.blue[5],
    '--cvr-green': c.green[60],
    '--cvr-green-soft': c.green[5],
    '--cvr-yellow': c.yellow[50],
    '--cvr-red': c.red[50],
    '--cvr-chart-1': theme.chart[0],
    '--cvr-chart-2': theme.chart[1],
    '--cvr-chart-3': theme.chart[2],
    '--cvr-chart-4': theme.chart[3],
    '--cvr-shadow': theme.shadow.raised,
    '--cvr-shadow-soft': theme.shadow.raisedSoft,
    '--cvr-glow': theme.shadow.accentGlow,
  } as CSSProperties;
}

// The page's chrome is spaced and sized by the theme's tokens; the drawings keep their own geometry.
const { spacing: s, spacingHalf: h, sizing: z, fontSize: f, borderRadius: r, borderWidth: b } = sharedTokens;

export const LANDING_CSS = `
.cvr-login-page {
  position: relative; flex: 1 1 auto; height: 100%; min-height: 0; overflow-x: hidden; overflow-y: auto;
  background: var(--cvr-bg); color: var(--cvr-text); font-family: var(--cvr-font);
  font-size: ${f.medium}; line-height: 1.5; -webkit-font-smoothing: antialiased; scroll-behavior: smooth;
}
.cvr-login-page *, .cvr-login-page *::before, .cvr-login-page *::after { box-sizing: border-box; }
.cvr-login-page :where(h1, h2, h3, h4, h5, h6, p) { margin: 0; }
.cvr-login-page :where(a) { color: inherit; }
.cvr-login-wrap { width: 100%; max-width: 1200px; margin: 0 auto; padding: 0 ${s[8]}; }

/* header */
.cvr-login-header {
  position: sticky; top: 0; z-index: 20; border-bottom: ${b.thin} solid transparent;
  transition: background-color 160ms ease, border-color 160ms ease, box-shadow 160ms ease;
}
.cvr-login-header.scrolled {
  background: var(--cvr-glass); border-bottom-color: var(--cvr-line);
  -webkit-backdrop-filter: saturate(180%) blur(14px); backdrop-filter: saturate(180%) blur(14px);
}
.cvr-login-header-row { display: flex; align-items: center; gap: ${s[8]}; height: 68px; }
.cvr-login-brand { display: inline-flex; align-items: center; gap: ${h[2]}; text-decoration: none; font-weight: 700; font-size: ${f.large}; letter-spacing: -0.01em; }
.cvr-login-nav { display: flex; gap: ${s[1]}; flex: 1; }
.cvr-login-nav a, .cvr-login-menu a {
  text-decoration: none; color: var(--cvr-muted); font-size: ${f.small}; font-weight: 500; padding: ${s[2]} ${s[3]}; border-radius: ${r.small};
}
.cvr-login-nav a:hover, .cvr-login-menu a:hover { color: var(--cvr-text); background: var(--cvr-sunken); }
.cvr-login-header-actions { display: flex; align-items: center; gap: ${s[2]}; margin-left: auto; }
.cvr-login-toggle {
  display: none; width: ${s[10]}; height: ${s[10]}; border-radius: ${r.smallplus}; border: ${b.thin} solid var(--cvr-line-strong);
  background: var(--cvr-card); color: var(--cvr-text); align-items: center; justify-content: center; cursor: pointer;
}
.cvr-login-menu {
  display: none; flex-direction: column; gap: ${h[0]}; padding: ${s[2]} ${s[6]} ${s[5]}; border-bottom: ${b.thin} solid var(--cvr-line);
  background: var(--cvr-bg);
}
.cvr-login-menu.open { display: flex; }
.cvr-login-menu a { font-size: ${f.medium}; padding: ${s[3]}; }

/* buttons */
.cvr-login-button {
  display: inline-flex; align-items: center; justify-content: center; gap: ${s[2]}; height: 44px; padding: 0 ${s[5]};
  border-radius: ${r.max}; font: 600 15px/1 var(--cvr-font); text-decoration: none; cursor: pointer; white-space: nowrap;
  border: ${b.thin} solid transparent; transition: transform 120ms ease, background-color 120ms ease, border-color 120ms ease;
}
.cvr-login-button:active { transform: scale(0.97); }
.cvr-login-button--primary { background: var(--cvr-text); color: var(--cvr-bg); }
.cvr-login-button--primary:hover { opacity: 0.9; }
.cvr-login-button--quiet { background: var(--cvr-card); color: var(--cvr-text); border-color: var(--cvr-line-strong); }
.cvr-login-button--quiet:hover { background: var(--cvr-sunken); }
.cvr-login-button--small { height: ${s[9]}; padding: 0 ${s[4]}; font-size: ${f.small}; }
.cvr-login-page a:focus-visible, .cvr-login-page button:focus-visible { outline: ${b.medium} solid var(--cvr-accent); outline-offset: ${b.medium}; }

/* hero */
.cvr-login-hero { position: relative; padding: 56px 0 ${s[6]}; }
.cvr-login-hero::before {
  content: ""; position: absolute; inset: -68px 0 auto 0; height: 720px; pointer-events: none; z-index: 0;
  background: radial-gradient(60% 55% at 70% 18%, var(--cvr-glow), transparent 70%),
              radial-gradient(40% 40% at 8% 30%, var(--cvr-glow), transparent 70%);
}
.cvr-login-hero > * { position: relative; z-index: 1; }
.cvr-login-hero-grid { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 440px); gap: ${z[3]}; align-items: center; }
.cvr-login-eyebrow {
  display: inline-flex; align-items: center; gap: ${s[2]}; padding: ${h[1]} ${s[3]} ${h[1]} ${s[2]}; border-radius: ${r.max};
  background: var(--cvr-accent-soft); color: var(--cvr-accent-strong); font-size: ${f.xsmallplus}; font-weight: 600;
}
.cvr-login-eyebrow i { width: ${s[2]}; height: ${s[2]}; border-radius: ${r.xsmall}; background: var(--cvr-accent); display: block; }
.cvr-login-title {
  margin-top: ${s[5]}; font-size: 60px; line-height: 1.04; letter-spacing: -0.035em; font-weight: 700; max-width: 9.4em;
}
.cvr-login-lead { margin-top: 22px; font-size: 19px; line-height: 1.55; color: var(--cvr-muted); max-width: 34em; }
.cvr-login-hero-actions { display: flex; flex-wrap: wrap; gap: ${s[3]}; margin-top: ${s[8]}; }
.cvr-login-hero-note { display: flex; flex-wrap: wrap; gap: ${s[2]} ${s[5]}; margin-top: ${s[7]}; color: var(--cvr-muted); font-size: ${f.small}; }
.cvr-login-hero-note span { display: inline-flex; align-items: center; gap: ${h[1]}; }
.cvr-login-card {
  position: relative; padding: ${s[9]} ${s[8]} ${s[7]}; border-radius: 20px; background: var(--cvr-card);
  border: ${b.thin} solid var(--cvr-line); box-shadow: var(--cvr-shadow);
}
.cvr-login-form { scroll-margin-top: ${z[5]}; }
.cvr-login-hero-art { margin-top: ${z[3]}; }

/* illustrations, drawn at a design width and scaled to the space they get */
.cvr-login-scale { position: relative; width: 100%; }
.cvr-login-scale-inner { position: absolute; top: 0; left: 0; transform-origin: 0 0; transform: scale(var(--cvr-scale, 1)); }
.cvr-login-window {
  width: 100%; height: 100%; border-radius: 18px; overflow: hidden; background: var(--cvr-card);
  border: 1px solid var(--cvr-line-strong); box-shadow: var(--cvr-shadow); display: flex; flex-direction: column;
  font-size: 14px; line-height: 1.45;
}
.cvr-login-window-bar { height: 40px; flex: none; display: flex; align-items: center; gap: 8px; padding: 0 16px; border-bottom: 1px solid var(--cvr-line); background: var(--cvr-band); }
.cvr-login-window-bar b { width: 11px; height: 11px; border-radius: 6px; background: var(--cvr-line-strong); display: block; }
.cvr-login-window-bar span { margin-left: 12px; font-size: 12px; color: var(--cvr-muted); font-weight: 500; }
.cvr-login-window-body { flex: 1; display: flex; min-height: 0; }
.cvr-login-side { width: 200px; flex: none; background: var(--cvr-band); border-right: 1px solid var(--cvr-line); padding: 14px 10px; display: flex; flex-direction: column; gap: 2px; }
.cvr-login-side h4 { margin: 14px 8px 6px; font-size: 11px; letter-spacing: 0.06em; text-transform: uppercase; color: var(--cvr-faint); font-weight: 600; }
.cvr-login-side-row { display: flex; align-items: center; gap: 8px; padding: 6px 8px; border-radius: 8px; color: var(--cvr-muted); font-size: 13px; }
.cvr-login-side-row.active { background: var(--cvr-card); color: var(--cvr-text); font-weight: 600; box-shadow: var(--cvr-shadow-soft); }
.cvr-login-side-row u { text-decoration: none; margin-left: auto; font-size: 11px; font-weight: 700; color: var(--cvr-on-accent); background: var(--cvr-accent); border-radius: 9999px; padding: 0 6px; line-height: 18px; }
.cvr-login-ws { display: flex; align-items: center; gap: 8px; padding: 4px 8px 8px; font-weight: 700; font-size: 14px; }
.cvr-login-thread { flex: 1; min-width: 0; display: flex; flex-direction: column; }
.cvr-login-thread-head { height: 52px; flex: none; display: flex; align-items: center; gap: 10px; padding: 0 20px; border-bottom: 1px solid var(--cvr-line); font-weight: 700; }
.cvr-login-thread-head small { font-weight: 400; color: var(--cvr-muted); font-size: 12px; }
.cvr-login-faces { display: flex; margin-left: auto; }
.cvr-login-faces .cvr-login-avatar { margin-left: -6px; border: 2px solid var(--cvr-card); }
.cvr-login-msgs { flex: 1; padding: 18px 20px 8px; display: flex; flex-direction: column; gap: 16px; overflow: hidden; }
.cvr-login-msg { display: flex; gap: 12px; }
.cvr-login-msg-body { flex: 1; min-width: 0; }
.cvr-login-msg-name { font-weight: 700; font-size: 13px; display: flex; align-items: center; gap: 6px; }
.cvr-login-msg-name time { font-weight: 400; color: var(--cvr-faint); font-size: 12px; }
.cvr-login-msg p { margin-top: 2px; color: var(--cvr-text); }
.cvr-login-mention { color: var(--cvr-accent-strong); background: var(--cvr-accent-soft); border-radius: 4px; padding: 0 3px; font-weight: 600; }
.cvr-login-tag { font-size: 10px; font-weight: 700; letter-spacing: 0.04em; text-transform: uppercase; color: var(--cvr-accent-strong); background: var(--cvr-accent-soft); padding: 1px 6px; border-radius: 4px; }
.cvr-login-avatar { width: 32px; height: 32px; flex: none; border-radius: 16px; display: flex; align-items: center; justify-content: center; color: var(--cvr-on-accent); font-weight: 700; font-size: 13px; }
.cvr-login-avatar.agent { border-radius: 10px; background: linear-gradient(135deg, var(--cvr-accent), var(--cvr-blue)); }
.cvr-login-chip { display: flex; align-items: center; gap: 10px; margin-top: 10px; padding: 10px 12px; border: 1px solid var(--cvr-line-strong); border-radius: 12px; background: var(--cvr-raised); width: 300px; }
.cvr-login-chip-icon { width: 34px; height: 34px; border-radius: 8px; display: flex; align-items: center; justify-content: center; background: var(--cvr-blue-soft); color: var(--cvr-blue); flex: none; }
.cvr-login-chip b { display: block; font-size: 13px; }
.cvr-login-chip small { display: block; font-size: 12px; color: var(--cvr-muted); }
.cvr-login-status { display: inline-flex; align-items: center; gap: 8px; margin-top: 8px; font-size: 12px; color: var(--cvr-muted); padding: 4px 10px; border-radius: 9999px; background: var(--cvr-green-soft); }
.cvr-login-status i { width: 7px; height: 7px; border-radius: 4px; background: var(--cvr-green); display: block; }
.cvr-login-composer { margin: 8px 20px 18px; border: 1px solid var(--cvr-line-strong); border-radius: 14px; padding: 12px 14px; display: flex; flex-direction: column; gap: 10px; background: var(--cvr-raised); }
.cvr-login-composer-text { color: var(--cvr-faint); }
.cvr-login-composer-row { display: flex; align-items: center; gap: 8px; }
.cvr-login-pill { display: inline-flex; align-items: center; gap: 6px; font-size: 12px; font-weight: 600; padding: 4px 10px; border-radius: 9999px; background: var(--cvr-sunken); color: var(--cvr-muted); }
.cvr-login-send { margin-left: auto; width: 32px; height: 32px; border-radius: 16px; background: var(--cvr-accent); color: var(--cvr-on-accent); display: flex; align-items: center; justify-content: center; }
.cvr-login-doc { width: 290px; flex: none; border-left: 1px solid var(--cvr-line); background: var(--cvr-band); padding: 16px; display: flex; flex-direction: column; gap: 12px; }
.cvr-login-doc-head { display: flex; align-items: center; gap: 8px; font-weight: 700; font-size: 13px; }
.cvr-login-doc-head small { margin-left: auto; font-weight: 500; color: var(--cvr-muted); font-size: 11px; }
.cvr-login-page-sheet { flex: 1; overflow: hidden; border-radius: 10px; background: var(--cvr-raised); border: 1px solid var(--cvr-line); padding: 18px 16px; display: flex; flex-direction: column; gap: 8px; box-shadow: var(--cvr-shadow-soft); }
.cvr-login-page-sheet h5 { margin: 0 0 4px; font-size: 15px; }
.cvr-login-page-sheet h6 { margin: 8px 0 2px; font-size: 11px; color: var(--cvr-muted); text-transform: uppercase; letter-spacing: 0.06em; }
.cvr-login-bar { height: 7px; border-radius: 4px; background: var(--cvr-line-strong); }
.cvr-login-chart { display: flex; align-items: flex-end; gap: 8px; height: 70px; padding: 4px 0; }
.cvr-login-chart b { flex: 1; border-radius: 4px 4px 0 0; display: block; }

/* sections */
.cvr-login-section { padding: 112px 0; scroll-margin-top: 56px; }
.cvr-login-section.band { background: var(--cvr-band); }
.cvr-login-section.closing { padding-bottom: ${z[5]}; }
.cvr-login-kicker { font-size: ${f.xsmallplus}; font-weight: 700; letter-spacing: 0.08em; text-transform: uppercase; color: var(--cvr-accent); }
.cvr-login-section h2 { margin-top: ${s[3]}; font-size: 44px; line-height: 1.1; letter-spacing: -0.03em; font-weight: 700; max-width: 22ch; }
.cvr-login-section-lead { margin-top: 18px; font-size: ${f.large}; color: var(--cvr-muted); max-width: 38em; line-height: 1.6; }
.cvr-login-grid { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: ${s[5]}; margin-top: 56px; }
.cvr-login-feature { padding: ${s[7]}; border-radius: 18px; background: var(--cvr-card); border: ${b.thin} solid var(--cvr-line); }
.cvr-login-section.band .cvr-login-feature { background: var(--cvr-bg); }
.cvr-login-feature-icon { width: 44px; height: 44px; border-radius: ${r.medium}; display: flex; align-items: center; justify-content: center; background: var(--cvr-accent-soft); color: var(--cvr-accent-strong); }
.cvr-login-feature h3 { margin-top: ${s[5]}; font-size: ${f.large}; line-height: 1.3; font-weight: 700; letter-spacing: -0.01em; }
.cvr-login-feature p { margin-top: ${s[2]}; font-size: 15px; line-height: 1.6; color: var(--cvr-muted); }
.cvr-login-split { display: grid; grid-template-columns: minmax(0, 5fr) minmax(0, 7fr); gap: 64px; align-items: center; }
.cvr-login-split h2 { font-size: ${f.display}; }
.cvr-login-split.reverse { grid-template-columns: minmax(0, 7fr) minmax(0, 5fr); }
.cvr-login-split.reverse > :first-child { order: 2; }
.cvr-login-checks { list-style: none; padding: 0; margin: ${s[7]} 0 0; display: flex; flex-direction: column; gap: ${h[3]}; }
.cvr-login-checks li { display: flex; gap: ${s[3]}; align-items: flex-start; font-size: ${f.medium}; }
.cvr-login-checks li > span:first-child { flex: none; width: ${s[6]}; height: ${s[6]}; border-radius: ${r.medium}; display: flex; align-items: center; justify-content: center; background: var(--cvr-accent-soft); color: var(--cvr-accent-strong); margin-top: 1px; }
.cvr-login-product-art { margin-top: 64px; }
.cvr-login-principles { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: ${z[1]}; margin-top: 56px; }
.cvr-login-principle { border-top: ${b.medium} solid var(--cvr-text); padding-top: ${s[6]}; }
.cvr-login-principle b { font-size: ${f.xsmallplus}; color: var(--cvr-faint); font-weight: 600; }
.cvr-login-principle h3 { margin-top: ${s[3]}; font-size: ${f.xxlarge}; letter-spacing: -0.02em; }
.cvr-login-principle p { margin-top: ${h[2]}; color: var(--cvr-muted); line-height: 1.6; }
.cvr-login-cta { text-align: center; padding: ${z[5]} ${s[8]}; border-radius: 28px; background: var(--cvr-text); color: var(--cvr-bg); position: relative; overflow: hidden; }
.cvr-login-cta::before { content: ""; position: absolute; inset: 0; background: radial-gradient(50% 80% at 50% 0%, var(--cvr-accent), transparent 70%); opacity: 0.35; }
.cvr-login-cta > * { position: relative; }
.cvr-login-cta h2 { margin: 0 auto; font-size: 44px; line-height: 1.1; letter-spacing: -0.03em; max-width: 20ch; }
.cvr-login-cta p { margin: 18px auto 0; max-width: 32em; font-size: ${f.large}; opacity: 0.75; }
.cvr-login-cta .cvr-login-hero-actions { justify-content: center; }
.cvr-login-cta .cvr-login-button--primary { background: var(--cvr-bg); color: var(--cvr-text); }
.cvr-login-cta .cvr-login-button--quiet { background: transparent; color: var(--cvr-bg); border-color: currentColor; }

/* session and model mock-ups */
.cvr-login-steps { width: 420px; flex: none; padding: 20px; border-right: 1px solid var(--cvr-line); display: flex; flex-direction: column; gap: 6px; }
.cvr-login-steps h5 { margin: 0 0 2px; font-size: 16px; }
.cvr-login-steps > small { color: var(--cvr-muted); margin-bottom: 12px; font-size: 13px; }
.cvr-login-step { display: flex; gap: 12px; align-items: center; padding: 10px 12px; border-radius: 10px; }
.cvr-login-step.now { background: var(--cvr-accent-soft); }
.cvr-login-step-dot { width: 24px; height: 24px; border-radius: 12px; flex: none; display: flex; align-items: center; justify-content: center; background: var(--cvr-green-soft); color: var(--cvr-green); }
.cvr-login-step.now .cvr-login-step-dot { background: var(--cvr-accent); color: var(--cvr-on-accent); }
.cvr-login-step.next .cvr-login-step-dot { background: var(--cvr-sunken); color: var(--cvr-faint); }
.cvr-login-step span { font-size: 14px; }
.cvr-login-step.next span { color: var(--cvr-muted); }
.cvr-login-slides { flex: 1; min-width: 0; padding: 20px; display: flex; flex-direction: column; gap: 14px; background: var(--cvr-band); }
.cvr-login-tabs { display: flex; gap: 6px; }
.cvr-login-tabs span { padding: 6px 12px; border-radius: 8px; font-size: 12px; font-weight: 600; color: var(--cvr-muted); display: inline-flex; gap: 6px; align-items: center; }
.cvr-login-tabs span.on { background: var(--cvr-raised); color: var(--cvr-text); box-shadow: var(--cvr-shadow-soft); }
.cvr-login-slide-foot { margin-top: auto; display: flex; gap: 8px; align-items: center; color: var(--cvr-muted); font-size: 13px; }
.cvr-login-slide { flex: 1; border-radius: 12px; background: var(--cvr-raised); border: 1px solid var(--cvr-line); padding: 36px 40px; display: flex; flex-direction: column; gap: 18px; box-shadow: var(--cvr-shadow-soft); }
.cvr-login-slide h5 { margin: 0; font-size: 26px; letter-spacing: -0.02em; }
.cvr-login-quote { display: flex; gap: 14px; align-items: flex-start; }
.cvr-login-quote::before { content: ""; width: 4px; align-self: stretch; border-radius: 2px; background: var(--cvr-accent); flex: none; }
.cvr-login-quote div { flex: 1; display: flex; flex-direction: column; gap: 8px; padding: 2px 0; }
.cvr-login-thumbs { display: flex; gap: 10px; }
.cvr-login-thumbs b { width: 88px; height: 54px; border-radius: 6px; background: var(--cvr-raised); border: 1px solid var(--cvr-line); display: block; }
.cvr-login-thumbs b.on { border: 2px solid var(--cvr-accent); }
.cvr-login-models { width: 100%; height: 100%; position: relative; }
.cvr-login-models .cvr-login-composer { position: absolute; left: 0; right: 0; bottom: 0; margin: 0; box-shadow: var(--cvr-shadow); font-size: 16px; padding: 14px 16px; }
.cvr-login-picker { position: absolute; left: 24px; right: 150px; top: 0; border-radius: 16px; background: var(--cvr-raised); border: 1px solid var(--cvr-line-strong); box-shadow: var(--cvr-shadow); padding: 10px; }
.cvr-login-picker h5 { margin: 8px 12px 8px; font-size: 14px; color: var(--cvr-muted); text-transform: uppercase; letter-spacing: 0.06em; }
.cvr-login-model { display: flex; align-items: center; gap: 14px; padding: 10px 12px; border-radius: 12px; }
.cvr-login-model.on { background: var(--cvr-accent-soft); }
.cvr-login-model-icon { width: 42px; height: 42px; border-radius: 10px; flex: none; display: flex; align-items: center; justify-content: center; background: var(--cvr-sunken); color: var(--cvr-text); }
.cvr-login-model.on .cvr-login-model-icon { background: var(--cvr-accent); color: var(--cvr-on-accent); }
.cvr-login-model b { display: block; font-size: 17px; }
.cvr-login-model small { display: block; font-size: 14px; color: var(--cvr-muted); }
.cvr-login-model > span:last-child { margin-left: auto; color: var(--cvr-accent); }
.cvr-login-levels { display: flex; gap: 4px; margin: 8px 10px 4px; padding: 4px; border-radius: 10px; background: var(--cvr-sunken); }
.cvr-login-levels span { flex: 1; text-align: center; font-size: 14px; font-weight: 600; padding: 6px; border-radius: 7px; color: var(--cvr-muted); }
.cvr-login-levels span.on { background: var(--cvr-raised); color: var(--cvr-text); box-shadow: var(--cvr-shadow-soft); }

/* the narrow drawings of small screens */
.cvr-login-window.compact .cvr-login-side, .cvr-login-window.compact .cvr-login-doc,
.cvr-login-window.compact .cvr-login-thread-head small, .cvr-login-window.compact .cvr-login-slides { display: none; }
.cvr-login-window.compact .cvr-login-steps { width: 100%; border-right: none; }
.cvr-login-window.compact .cvr-login-chip { width: 100%; }
.cvr-login-models.compact .cvr-login-picker { left: 0; right: 0; }

/* footer */
.cvr-login-footer { padding: 64px 0 ${s[10]}; border-top: ${b.thin} solid var(--cvr-line); }
.cvr-login-footer-grid { display: grid; grid-template-columns: minmax(0, 2fr) repeat(3, minmax(0, 1fr)); gap: ${s[10]}; }
.cvr-login-footer p { margin-top: ${s[3]}; color: var(--cvr-muted); font-size: ${f.small}; max-width: 26em; }
.cvr-login-footer h4 { margin: 0 0 ${s[3]}; font-size: ${f.xsmallplus}; font-weight: 700; }
.cvr-login-footer ul { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: ${s[2]}; }
.cvr-login-footer li a { color: var(--cvr-muted); text-decoration: none; font-size: ${f.small}; }
.cvr-login-footer li a:hover { color: var(--cvr-text); }
.cvr-login-footer-base { margin-top: ${z[1]}; padding-top: ${s[6]}; border-top: ${b.thin} solid var(--cvr-line); display: flex; justify-content: space-between; gap: ${s[4]}; color: var(--cvr-faint); font-size: ${f.xsmallplus}; flex-wrap: wrap; }

/* appearing on scroll */
.cvr-login-reveal { opacity: 0; transform: translateY(16px); transition: opacity 600ms ease, transform 600ms ease; }
.cvr-login-reveal.visible { opacity: 1; transform: none; }
@media (prefers-reduced-motion: reduce) {
  .cvr-login-page { scroll-behavior: auto; }
  .cvr-login-reveal { transition: none; }
  .cvr-login-button { transition: none; }
}

/* responsive */
@media (min-width: 901px) {
  .cvr-login-menu.open { display: none; }
}
@media (max-width: 1080px) {
  .cvr-login-hero-grid { grid-template-columns: minmax(0, 1fr) minmax(0, 400px); gap: ${s[10]}; }
  .cvr-login-title { font-size: 52px; }
  .cvr-login-grid { grid-template-columns: repeat(2, minmax(0, 1fr)); }
  .cvr-login-grid.three { grid-template-columns: repeat(3, minmax(0, 1fr)); }
}
@media (max-width: 900px) {
  .cvr-login-nav, .cvr-login-header-actions .cvr-login-button { display: none; }
  .cvr-login-toggle { display: inline-flex; }
  .cvr-login-hero-grid, .cvr-login-split, .cvr-login-split.reverse { grid-template-columns: minmax(0, 1fr); gap: ${z[1]}; }
  .cvr-login-split.reverse > :first-child { order: 0; }
  .cvr-login-card { max-width: 480px; width: 100%; justify-self: center; }
  .cvr-login-principles { grid-template-columns: minmax(0, 1fr); gap: ${s[8]}; }
  .cvr-login-grid.three { gap: ${h[3]}; }
  .cvr-login-grid.three .cvr-login-feature { padding: 22px; }
  .cvr-login-footer-grid { grid-template-columns: repeat(3, minmax(0, 1fr)); }
  .cvr-login-footer-grid > :first-child { grid-column: 1 / -1; }
}
@media (max-width: 640px) {
  .cvr-login-wrap { padding: 0 ${s[5]}; }
  .cvr-login-header-row { height: ${z[2]}; }
  .cvr-login-hero { padding-top: ${s[8]}; }
  .cvr-login-title { font-size: ${f.display}; line-height: 1.08; }
  .cvr-login-lead { font-size: 17px; }
  .cvr-login-card { padding: ${s[7]} ${s[5]} 22px; border-radius: 18px; }
  .cvr-login-hero-art { margin-top: ${z[1]}; }
  .cvr-login-section { padding: ${z[3]} 0; }
  .cvr-login-section h2, .cvr-login-cta h2 { font-size: 32px; }
  .cvr-login-section-lead, .cvr-login-cta p { font-size: ${f.medium}; }
  .cvr-login-grid, .cvr-login-grid.three { grid-template-columns: minmax(0, 1fr); margin-top: ${s[10]}; }
  .cvr-login-feature { padding: 22px; }
  .cvr-login-cta { padding: 64px ${s[5]}; border-radius: 20px; }
  .cvr-login-footer-grid { grid-template-columns: repeat(2, minmax(0, 1fr)); }
}
@media (max-width: 400px) {
  .cvr-login-title { font-size: 34px; }
  .cvr-login-wrap { padding: 0 ${s[4]}; }
}
`;
