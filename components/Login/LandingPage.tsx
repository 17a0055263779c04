import React, { useRef, type MouseEvent } from 'react';

import { Icon, type IconName } from '@/components/kit/icons';
import { useLandingAnalytics } from '@/lib/analytics';
import { t } from '@/lib/i18n';
import { useReducedMotion, useTheme } from '@/lib/theme';

import { scrollToAnchor, useHeaderScrolled, useReveal, useSiteMenu } from './LandingBehaviour';
import { LandingDownloadButton } from './LandingDownloads';
import { HeroIllustration, ModelsIllustration, SessionIllustration } from './LandingIllustrations';
import { LANDING_CSS, landingThemeVars } from './LandingStyles';
import { ProductMark, SignInCard } from './SignInCard';

export const LOGIN_FORM_ID = 'cvr-login-form';
const TERMS_URL = 'https://corvessa.example/terms';
const PRIVACY_URL = 'https://corvessa.example/privacy';
const K = 'landing';

const glyph = (name: IconName, size = 20) => <Icon name={name} pixelSize={size} color="currentColor" />;

function navLinks() {
  return [
    { href: '#product', label: t(`${K}.nav.product`, 'Product') },
    { href: '#principles', label: t(`${K}.nav.principles`, 'Principles') },
    { href: '#freedom', label: t(`${K}.nav.models`, 'Models') },
    { href: '#trust', label: t(`${K}.nav.trust`, 'Trust') },
  ];
}

function features(): { icon: IconName; title: string; body: string }[] {
  return [
    {
      icon: 'threads',
      title: t(`${K}.feature.rooms.title`, 'Rooms, threads and direct messages'),
      body: t(`${K}.feature.rooms.body`, 'A room for every project, threads that keep replies next to what they answer, and direct messages for the quick questions.'),
    },
    {
      icon: 'robot',
      title: t(`${K}.feature.agents.title`, 'Agents in the conversation'),
      body: t(`${K}.feature.agents.body`, 'Mention an agent like any teammate. It reads the thread and its files, and answers where everyone can see it.'),
    },
    {
      icon: 'work-session',
      title: t(`${K}.feature.sessions.title`, 'Agent sessions'),
      body: t(`${K}.feature.sessions.body`, 'Hand off a longer task. A session works through it step by step, shows its progress and reports back to the room.'),
    },
    {
      icon: 'document',
      title: t(`${K}.feature.artifacts.title`, 'Artifacts, not just answers'),
      body: t(`${K}.feature.artifacts.body`, 'Documents, slides, spreadsheets and code come back as files you can open, edit, version and share from the thread.'),
    },
    {
      icon: 'search',
      title: t(`${K}.feature.search.title`, 'Search everything at once'),
      body: t(`${K}.feature.search.body`, 'One search over messages, files and sessions, so the decision from last month is one query away.'),
    },
    {
      icon: 'layout',
      title: t(`${K}.feature.apps.title`, 'Web and desktop'),
      body: t(`${K}.feature.apps.body`, 'Work in the browser or in the desktop app, with notifications and files opened straight from your computer.'),
    },
  ];
}

function principles() {
  return [
    {
      title: t(`${K}.principle.context.title`, 'One context'),
      body: t(`${K}.principle.context.body`, 'People and agents read the same thread, files and history. Nobody pastes context from one tool into the next.'),
    },
    {
      title: t(`${K}.principle.people.title`, 'People stay in charge'),
      body: t(`${K}.principle.people.body`, 'Agents work in the open. Every step, source and edit is in the conversation, for the team to check, change or stop.'),
    },
    {
      title: t(`${K}.principle.finished.title`, 'Finished work'),
      body: t(`${K}.principle.finished.body`, 'The goal is not a chat reply. It is the brief, the deck or the fix, made right where the discussion happened.'),
    },
  ];
}

function trustPoints(): { icon: IconName; title: string; body: string }[] {
  return [
    {
      icon: 'lock',
      title: t(`${K}.trust.access.title`, 'Access follows your workspace'),
      body: t(`${K}.trust.access.body`, 'Members, roles and invitations decide who sees which room. A workspace can be limited to approved company addresses.'),
    },
    {
      icon: 'shield',
      title: t(`${K}.trust.sandbox.title`, 'Previews run in a sandbox'),
      body: t(`${K}.trust.sandbox.body`, 'Pages and documents made by agents open in an isolated frame that never sees your session or your stored data.'),
    },
    {
      icon: 'log-in',
      title: t(`${K}.trust.signin.title`, 'Sign-in stays in your browser'),
      body: t(`${K}.trust.signin.body`, 'Sign in with Google, Apple or email. The desktop app signs in through your browser, so your password never passes through it.'),
    },
  ];
}

function Check({ children }: { children: string }) {
  return (
    <li>
      <span>{glyph('check', 14)}</span>
      <span>{children}</span>
    </li>
  );
}

/** The public start page: the pitch and the sign-in card first, then what the product does. */
export default function LandingPage() {
  const theme = useTheme();
  const reducedMotion = useReducedMotion();
  const page = useRef<HTMLDivElement | null>(null);
  const toggle = useRef<HTMLButtonElement | null>(null);
  const scrolled = useHeaderScrolled(page);
  const menu = useSiteMenu(toggle);
  useReveal(page, reducedMotion);
  useLandingAnalytics();

  const onAnchorClick = (event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element).closest?.('a[href^="#"]');
    if (!link || !page.current) return;
    event.preventDefault();
    menu.closeMenu();
    scrollToAnchor(page.current, link.getAttribute('href') ?? '#', reducedMotion);
  };

  const links = navLinks();
  const signInLabel = t(`${K}.signIn`, 'Sign in');
  const year = new Date().getFullYear();

  return (
    <div ref={page} className="cvr-login-page" style={landingThemeVars(theme)} onClick={onAnchorClick}>
      <style>{LANDING_CSS}</style>
      <header className={scrolled ? 'cvr-login-header scrolled' : 'cvr-login-header'}>
        <div className="cvr-login-wrap cvr-login-header-row">
          <a className="cvr-login-brand" href="#">
            <ProductMark size={30} />
            Corvessa
          </a>
          <nav className="cvr-login-nav" aria-label={t(`${K}.nav.label`, 'Main')}>
            {links.map((link) => (
              <a key={link.href} href={link.href}>
                {link.label}
              </a>
            ))}
          </nav>
          <div className="cvr-login-header-actions">
            <a className="cvr-login-button cvr-login-button--quiet cvr-login-button--small" href={`#${LOGIN_FORM_ID}`}>
              {signInLabel}
            </a>
            <button
              ref={toggle}
              type="button"
              className="cvr-login-toggle"
              aria-expanded={menu.open}
              aria-controls="cvr-login-menu"
              aria-label={menu.open ? t(`${K}.menu.close`, 'Close menu') : t(`${K}.menu.open`, 'Open menu')}
              onClick={menu.toggleMenu}
            >
              {glyph(menu.open ? 'x' : 'menu')}
            </button>
          </div>
        </div>
        <nav id="cvr-login-menu" className={menu.open ? 'cvr-login-menu open' : 'cvr-login-menu'} aria-label={t(`${K}.nav.label`, 'Main')} hidden={!menu.open}>
          {links.map((link) => (
            <a key={link.href} href={link.href}>
              {link.label}
            </a>
          ))}
          <a href={`#${LOGIN_FORM_ID}`}>{signInLabel}</a>
        </nav>
      </header>

      <main>
        <section className="cvr-login-hero">
          <div className="cvr-login-wrap">
            <div className="cvr-login-hero-grid">
              <div>
                <span className="cvr-login-eyebrow">
                  <i />
                  {t(`${K}.eyebrow`, 'The shared AI workspace')}
                </span>
                <h1 className="cvr-login-title">{t(`${K}.hero`, 'Your team and AI. One shared thread.')}</h1>
                <p className="cvr-login-lead">
                  {t(
                    `${K}.lead`,
                    'Corvessa brings people and AI agents into the same rooms. Plan together, hand a task to an agent, and get back finished documents, slides and code right in the conversation.',
                  )}
                </p>
                <div className="cvr-login-hero-actions">
                  <LandingDownloadButton />
                  <a className="cvr-login-button cvr-login-button--quiet" href="#product">
                    {t(`${K}.seeHow`, 'See how it works')}
                    {glyph('arrow-down', 16)}
                  </a>
                </div>
                <div className="cvr-login-hero-note">
                  <span>
                    {glyph('check', 16)}
                    {t(`${K}.note.models`, 'Choose the model for every step')}
                  </span>
                  <span>
                    {glyph('check', 16)}
                    {t(`${K}.note.apps`, 'In the browser and on the desktop')}
                  </span>
                </div>
              </div>
              <div id={LOGIN_FORM_ID} className="cvr-login-card cvr-login-form">
                <SignInCard />
              </div>
            </div>
            <div className="cvr-login-hero-art cvr-login-reveal">
              <HeroIllustration />
            </div>
          </div>
        </section>

        <section id="product" className="cvr-login-section">
          <div className="cvr-login-wrap">
            <div className="cvr-login-reveal">
              <p className="cvr-login-kicker">{t(`${K}.product.kicker`, 'Product')}</p>
              <h2>{t(`${K}.product.title`, 'Everything your team and its agents need, in one place.')}</h2>
              <p className="cvr-login-section-lead">
                {t(
                  `${K}.product.lead`,
                  'Conversations, agent work and the files it produces live side by side, so the whole team sees what was asked, what was done and what came out of it.',
                )}
              </p>
            </div>
            <div className="cvr-login-grid">
              {features().map((feature) => (
                <article key={feature.title} className="cvr-login-feature cvr-login-reveal">
                  <span className="cvr-login-feature-icon">{glyph(feature.icon, 22)}</span>
                  <h3>{feature.title}</h3>
                  <p>{feature.body}</p>
                </article>
              ))}
            </div>
            <div className="cvr-login-product-art cvr-login-reveal">
              <SessionIllustration />
            </div>
          </div>
        </section>

        <section id="principles" className="cvr-login-section band">
          <div className="cvr-login-wrap">
            <div className="cvr-login-reveal">
              <p className="cvr-login-kicker">{t(`${K}.principles.kicker`, 'Principles')}</p>
              <h2>{t(`${K}.principles.title`, 'Built around how teams actually work with AI.')}</h2>
            </div>
            <div className="cvr-login-principles">
              {principles().map((principle, index) => (
                <div key={principle.title} className="cvr-login-principle cvr-login-reveal">
                  <b>{String(index + 1).padStart(2, '0')}</b>
                  <h3>{principle.title}</h3>
                  <p>{principle.body}</p>
                </div>
              ))}
            </div>
          </div>
        </section>

        <section id="freedom" className="cvr-login-section">
          <div className="cvr-login-wrap cvr-login-split">
            <div className="cvr-login-reveal">
              <p className="cvr-login-kicker">{t(`${K}.freedom.kicker`, 'Models')}</p>
              <h2>{t(`${K}.freedom.title`, 'The right model for every step. No lock\u2011in.')}</h2>
              <p className="cvr-login-section-lead">
                {t(
                  `${K}.freedom.lead`,
                  'Use a fast model for a quick summary and a stronger one for hard reasoning. Switching costs nothing: your rooms, files and history stay where they are.',
                )}
              </p>
              <ul className="cvr-login-checks">
                <Check>{t(`${K}.freedom.point.message`, 'Pick the model per message or per agent')}</Check>
                <Check>{t(`${K}.freedom.point.reasoning`, 'Decide how much reasoning a task gets')}</Check>
                <Check>{t(`${K}.freedom.point.tools`, 'Connect the tools you already use through connectors and plugins')}</Check>
              </ul>
            </div>
            <div className="cvr-login-reveal">
              <ModelsIllustration />
            </div>
          </div>
        </section>

        <section id="trust" className="cvr-login-section band">
          <div className="cvr-login-wrap">
            <div className="cvr-login-reveal">
              <p className="cvr-login-kicker">{t(`${K}.trust.kicker`, 'Trust')}</p>
              <h2>{t(`${K}.trust.title`, 'Your work stays with your team.')}</h2>
              <p className="cvr-login-section-lead">
                {t(`${K}.trust.lead`, 'Clear boundaries for who can see what, and for what agent-made content can touch.')}
              </p>
            </div>
            <div className="cvr-login-grid three">
              {trustPoints().map((point) => (
                <article key={point.title} className="cvr-login-feature cvr-login-reveal">
                  <span className="cvr-login-feature-icon">{glyph(point.icon, 22)}</span>
                  <h3>{point.title}</h3>
                  <p>{point.body}</p>
                </article>
              ))}
            </div>
          </div>
        </section>

        <section className="cvr-login-section closing">
          <div className="cvr-login-wrap">
            <div className="cvr-login-cta cvr-login-reveal">
              <h2>{t(`${K}.cta.title`, 'Bring your team and your agents into one thread.')}</h2>
              <p>{t(`${K}.cta.body`, 'Sign in with Google, Apple or email, open a room and invite your team: people and agents alike.')}</p>
              <div className="cvr-login-hero-actions">
                <a className="cvr-login-button cvr-login-button--primary" href={`#${LOGIN_FORM_ID}`}>
                  {t(`${K}.cta.start`, 'Get started')}
                </a>
                <LandingDownloadButton tone="quiet" />
              </div>
            </div>
          </div>
        </section>
      </main>

      <footer className="cvr-login-footer">
        <div className="cvr-login-wrap">
          <div className="cvr-login-footer-grid">
            <div>
              <a className="cvr-login-brand" href="#">
                <ProductMark size={26} />
                Corvessa
              </a>
              <p>{t(`${K}.footer.tagline`, 'The shared AI workspace where people and agents finish work together.')}</p>
            </div>
            <div>
              <h4>{t(`${K}.footer.product`, 'Product')}</h4>
              <ul>
                {links.map((link) => (
                  <li key={link.href}>
                    <a href={link.href}>{link.label}</a>
                  </li>
                ))}
              </ul>
            </div>
            <div>
              <h4>{t(`${K}.footer.account`, 'Account')}</h4>
              <ul>
                <li>
                  <a href={`#${LOGIN_FORM_ID}`}>{signInLabel}</a>
                </li>
                <li>
                  <a href="/login">{t(`${K}.footer.loginPage`, 'Sign-in page')}</a>
                </li>
              </ul>
            </div>
            <div>
              <h4>{t(`${K}.footer.legal`, 'Legal')}</h4>
              <ul>
                <li>
                  <a href={TERMS_URL} target="_blank" rel="noopener noreferrer">
                    {t('login.finePrint.terms', 'Terms')}
                  </a>
                </li>
                <li>
                  <a href={PRIVACY_URL} target="_blank" rel="noopener noreferrer">
                    {t('login.finePrint.privacy', 'Privacy Policy')}
                  </a>
                </li>
              </ul>
            </div>
          </div>
          <div className="cvr-login-footer-base">
            <span>{t(`${K}.footer.copyright`, '© {{year}} Corvessa', { year })}</span>
            <span>{t(`${K}.footer.made`, 'Made for teams that work with AI.')}</span>
          </div>
        </div>
      </footer>
    </div>
  );
}
