import React, { type ReactNode } from 'react';

import { Icon, type IconName } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { useScreenSm } from '@/lib/theme';

import { useIllustrationScale } from './LandingBehaviour';

// Product pictures drawn as HTML at a fixed design size and scaled as one piece, so they read the same on a
// phone and a wide screen. On small screens they drop their side panels and are drawn narrower, so the text
// stays legible. They are decoration: assistive technology skips them.

function Scaled({ width, height, children }: { width: number; height: number; children: ReactNode }) {
  const ref = useIllustrationScale<HTMLDivElement>(width);
  return (
    <div ref={ref} className="cvr-login-scale" style={{ aspectRatio: `${width} / ${height}` }} aria-hidden="true">
      <div className="cvr-login-scale-inner" style={{ width, height }}>
        {children}
      </div>
    </div>
  );
}

const glyph = (name: IconName, size = 16) => <Icon name={name} pixelSize={size} color="currentColor" />;

function Avatar({ initials, color, agent }: { initials?: string; color?: string; agent?: boolean }) {
  return (
    <span className={agent ? 'cvr-login-avatar agent' : 'cvr-login-avatar'} style={color ? { background: color } : undefined}>
      {agent ? glyph('robot', 18) : initials}
    </span>
  );
}

/** A desktop window frame around a mock-up of the app. */
function AppWindow({ compact, title, children }: { compact: boolean; title: string; children: ReactNode }) {
  return (
    <div className={compact ? 'cvr-login-window compact' : 'cvr-login-window'}>
      <div className="cvr-login-window-bar">
        <b />
        <b />
        <b />
        <span>{title}</span>
      </div>
      <div className="cvr-login-window-body">{children}</div>
    </div>
  );
}

const L = 'landing.art';

export function HeroIllustration() {
  const compact = useScreenSm();
  const rooms = [
    { name: t(`${L}.roomLaunch`, 'launch-plan'), active: true },
    { name: t(`${L}.roomResearch`, 'research'), unread: 3 },
    { name: t(`${L}.roomDesign`, 'design-review') },
    { name: t(`${L}.roomSupport`, 'support-weekly') },
  ];
  return (
    <Scaled width={compact ? 460 : 940} height={compact ? 540 : 560}>
      <AppWindow compact={compact} title="Corvessa">
        <div className="cvr-login-side">
          <div className="cvr-login-ws">
            <Avatar initials="P" color="var(--cvr-accent)" />
            {t(`${L}.workspace`, 'Product team')}
          </div>
          <div className="cvr-login-side-row">
            {glyph('home')} {t(`${L}.home`, 'Home')}
          </div>
          <div className="cvr-login-side-row">
            {glyph('search')} {t(`${L}.search`, 'Search')}
          </div>
          <h4>{t(`${L}.rooms`, 'Rooms')}</h4>
          {rooms.map((room) => (
            <div key={room.name} className={room.active ? 'cvr-login-side-row active' : 'cvr-login-side-row'}>
              {glyph('hash', 14)} {room.name}
              {room.unread ? <u>{room.unread}</u> : null}
            </div>
          ))}
          <h4>{t(`${L}.agents`, 'Agents')}</h4>
          <div className="cvr-login-side-row">
            {glyph('robot', 14)} {t(`${L}.researchAgent`, 'Research agent')}
          </div>
          <div className="cvr-login-side-row">
            {glyph('robot', 14)} {t(`${L}.codeAgent`, 'Code agent')}
          </div>
        </div>
        <div className="cvr-login-thread">
          <div className="cvr-login-thread-head">
            {glyph('hash')} {t(`${L}.roomLaunch`, 'launch-plan')}
            <small>{t(`${L}.roomTopic`, 'Everything for the spring release')}</small>
            <span className="cvr-login-faces">
              <Avatar initials="A" color="var(--cvr-chart-1)" />
              <Avatar initials="S" color="var(--cvr-chart-2)" />
              <Avatar agent />
            </span>
          </div>
          <div className="cvr-login-msgs">
            <div className="cvr-login-msg">
              <Avatar initials="A" color="var(--cvr-chart-1)" />
              <div className="cvr-login-msg-body">
                <div className="cvr-login-msg-name">
                  {t(`${L}.personLead`, 'Product lead')} <time>9:41</time>
                </div>
                <p>
                  <span className="cvr-login-mention">@{t(`${L}.researchAgent`, 'Research agent')}</span>{' '}
                  {t(`${L}.askBrief`, "can you turn last week's interview notes into a one-page brief for Thursday's review?")}
                </p>
              </div>
            </div>
            <div className="cvr-login-msg">
              <Avatar agent />
              <div className="cvr-login-msg-body">
                <div className="cvr-login-msg-name">
                  {t(`${L}.researchAgent`, 'Research agent')} <span className="cvr-login-tag">{t(`${L}.agentTag`, 'Agent')}</span> <time>9:42</time>
                </div>
                <p>{t(`${L}.answerBrief`, 'Done. I grouped the notes into five themes and put the open questions at the end.')}</p>
                <div className="cvr-login-chip">
                  <span className="cvr-login-chip-icon">{glyph('document', 18)}</span>
                  <span>
                    <b>{t(`${L}.briefName`, 'Interview brief')}</b>
                    <small>{t(`${L}.briefKind`, 'Document · edited just now')}</small>
                  </span>
                </div>
                <span className="cvr-login-status">
                  <i />
                  {t(`${L}.sessionDone`, 'Session finished · 4 steps')}
                </span>
              </div>
            </div>
            <div className="cvr-login-msg">
              <Avatar initials="S" color="var(--cvr-chart-2)" />
              <div className="cvr-login-msg-body">
                <div className="cvr-login-msg-name">
                  {t(`${L}.personDesign`, 'Design')} <time>9:44</time>
                </div>
                <p>{t(`${L}.askSlide`, 'Great start. Could the onboarding quotes become a slide for the review?')}</p>
              </div>
            </div>
          </div>
          <div className="cvr-login-composer">
            <span className="cvr-login-composer-text">{t(`${L}.composerHint`, 'Message #launch-plan')}</span>
            <div className="cvr-login-composer-row">
              <span className="cvr-login-pill">
                {glyph('attachment', 14)} {t(`${L}.attach`, 'Files')}
              </span>
              <span className="cvr-login-pill">
                {glyph('model', 14)} {t(`${L}.modelBalanced`, 'Balanced')}
              </span>
              <span className="cvr-login-send">{glyph('send', 16)}</span>
            </div>
          </div>
        </div>
        <div className="cvr-login-doc">
          <div className="cvr-login-doc-head">
            {glyph('document')} {t(`${L}.briefName`, 'Interview brief')}
            <small>{t(`${L}.shared`, 'Shared in #launch-plan')}</small>
          </div>
          <div className="cvr-login-page-sheet">
            <h5>{t(`${L}.briefName`, 'Interview brief')}</h5>
            <div className="cvr-login-bar" style={{ width: '92%' }} />
            <div className="cvr-login-bar" style={{ width: '78%' }} />
            <h6>{t(`${L}.themes`, 'Themes')}</h6>
            <div className="cvr-login-chart">
              <b style={{ height: '90%', background: 'var(--cvr-chart-4)' }} />
              <b style={{ height: '70%', background: 'var(--cvr-chart-1)' }} />
              <b style={{ height: '55%', background: 'var(--cvr-chart-3)' }} />
              <b style={{ height: '40%', background: 'var(--cvr-chart-2)' }} />
              <b style={{ height: '25%', background: 'var(--cvr-line-strong)' }} />
            </div>
            <h6>{t(`${L}.openQuestions`, 'Open questions')}</h6>
            <div className="cvr-login-bar" style={{ width: '86%' }} />
            <div className="cvr-login-bar" style={{ width: '64%' }} />
            <div className="cvr-login-bar" style={{ width: '72%' }} />
            <h6>{t(`${L}.nextSteps`, 'Next steps')}</h6>
            <div className="cvr-login-bar" style={{ width: '80%' }} />
            <div className="cvr-login-bar" style={{ width: '58%' }} />
            <div className="cvr-login-bar" style={{ width: '68%' }} />
          </div>
        </div>
      </AppWindow>
    </Scaled>
  );
}

export function SessionIllustration() {
  const compact = useScreenSm();
  const steps: { text: string; state: 'done' | 'now' | 'next' }[] = [
    { text: t(`${L}.stepRead`, 'Read the thread and the shared notes'), state: 'done' },
    { text: t(`${L}.stepSearch`, 'Searched the library for earlier research'), state: 'done' },
    { text: t(`${L}.stepBrief`, 'Wrote the interview brief'), state: 'done' },
    { text: t(`${L}.stepSlides`, 'Building the onboarding slide'), state: 'now' },
    { text: t(`${L}.stepReview`, 'Ask the team for review'), state: 'next' },
  ];
  const stepGlyph = { done: glyph('check', 14), now: glyph('in-progress', 14), next: glyph('circle', 12) };
  return (
    <Scaled width={compact ? 460 : 1124} height={compact ? 380 : 500}>
      <AppWindow compact={compact} title={t(`${L}.sessionWindow`, 'Agent session')}>
        <div className="cvr-login-steps">
          <h5>{t(`${L}.sessionTitle`, 'Prepare Thursday’s review')}</h5>
          <small>{t(`${L}.sessionMeta`, 'Research agent · started from #launch-plan')}</small>
          {steps.map((step) => (
            <div key={step.text} className={`cvr-login-step ${step.state}`}>
              <span className="cvr-login-step-dot">{stepGlyph[step.state]}</span>
              <span>{step.text}</span>
            </div>
          ))}
        </div>
        <div className="cvr-login-slides">
          <div className="cvr-login-tabs">
            <span>
              {glyph('document', 14)} {t(`${L}.briefName`, 'Interview brief')}
            </span>
            <span className="on">
              {glyph('powerpoint-file', 14)} {t(`${L}.slidesName`, 'Review slides')}
            </span>
            <span>
              {glyph('table', 14)} {t(`${L}.sheetName`, 'Feedback table')}
            </span>
          </div>
          <div className="cvr-login-slide">
            <h5>{t(`${L}.slideTitle`, 'Onboarding, in their words')}</h5>
            {[0, 1, 2].map((row) => (
              <div key={row} className="cvr-login-quote">
                <div>
                  <div className="cvr-login-bar" style={{ width: `${[88, 74, 81][row]}%` }} />
                  <div className="cvr-login-bar" style={{ width: `${[52, 60, 40][row]}%` }} />
                </div>
              </div>
            ))}
            <div className="cvr-login-slide-foot">
              {glyph('attachment', 14)} {t(`${L}.slideSources`, 'From the interview notes and the support log')}
            </div>
          </div>
          <div className="cvr-login-thumbs">
            <b />
            <b className="on" />
            <b />
            <b />
          </div>
        </div>
      </AppWindow>
    </Scaled>
  );
}

export function ModelsIllustration() {
  const compact = useScreenSm();
  const models: { icon: IconName; name: string; note: string; on?: boolean }[] = [
    { icon: 'zap', name: t(`${L}.modelFast`, 'Fast'), note: t(`${L}.modelFastNote`, 'Quick answers, summaries and triage') },
    { icon: 'model', name: t(`${L}.modelBalanced`, 'Balanced'), note: t(`${L}.modelBalancedNote`, 'Everyday writing and analysis'), on: true },
    { icon: 'light-bulb', name: t(`${L}.modelDeep`, 'Deep reasoning'), note: t(`${L}.modelDeepNote`, 'Hard problems that need more thought') },
    { icon: 'code', name: t(`${L}.modelCode`, 'Code'), note: t(`${L}.modelCodeNote`, 'Reading and changing repositories') },
  ];
  return (
    <Scaled width={compact ? 460 : 828} height={compact ? 570 : 540}>
      <div className={compact ? 'cvr-login-models compact' : 'cvr-login-models'}>
        <div className="cvr-login-picker">
          <h5>{t(`${L}.pickModel`, 'Model for this message')}</h5>
          {models.map((model) => (
            <div key={model.name} className={model.on ? 'cvr-login-model on' : 'cvr-login-model'}>
              <span className="cvr-login-model-icon">{glyph(model.icon, 18)}</span>
              <span>
                <b>{model.name}</b>
                <small>{model.note}</small>
              </span>
              <span>{model.on ? glyph('check', 18) : null}</span>
            </div>
          ))}
          <h5>{t(`${L}.reasoning`, 'Reasoning')}</h5>
          <div className="cvr-login-levels">
            <span>{t(`${L}.levelLow`, 'Low')}</span>
            <span className="on">{t(`${L}.levelMedium`, 'Medium')}</span>
            <span>{t(`${L}.levelHigh`, 'High')}</span>
          </div>
        </div>
        <div className="cvr-login-composer">
          <span>{t(`${L}.composerDraft`, 'Compare the three pricing options and recommend one.')}</span>
          <div className="cvr-login-composer-row">
            <span className="cvr-login-pill">
              {glyph('attachment', 14)} {t(`${L}.attach`, 'Files')}
            </span>
            <span className="cvr-login-pill">
              {glyph('model', 14)} {t(`${L}.modelBalanced`, 'Balanced')} {glyph('chevron-down', 12)}
            </span>
            <span className="cvr-login-send">{glyph('send', 16)}</span>
          </div>
        </div>
      </div>
    </Scaled>
  );
}
