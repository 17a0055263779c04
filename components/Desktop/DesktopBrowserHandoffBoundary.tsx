import React, { useEffect, useRef, useState } from 'react';
import { getI18n, useTranslation } from 'react-i18next';
import { Pressable, StyleSheet, Text, View } from 'react-native';

import { useHideSplashWhenReady } from '@/components/frame/SplashGate';
import {
  getIdentityConfiguration,
  readIdentityConfiguration,
  workosApiOrigin,
  type IdentityConfiguration,
} from '@/lib/identity';
import {
  DESKTOP_BROWSER_HANDOFF_KEY,
  fragmentParams,
  readDesktopBrowserHandoff,
  type DesktopBrowserHandoffResult,
} from '@/lib/desktop-flows';
import { isInDesktopShell } from '@/lib/platform';
import { sessionText } from '@/lib/storage';
import { halfSpace, lightTheme, lineHeightPx, px, space } from '@/lib/theme';

type Decision = DesktopBrowserHandoffResult | undefined | 'reading';
type HandoffView = 'invalid' | 'authorize' | 'callback' | 'callbackError';

function evaluate(identity: IdentityConfiguration): DesktopBrowserHandoffResult | undefined {
  try {
    return readDesktopBrowserHandoff(window.location.href, { getItem: sessionText.get, setItem: sessionText.set, removeItem: sessionText.remove }, Date.now(), identity);
  } catch {
    return window.location.hash.includes('desktop_authorize=') ? { kind: 'invalid' } : undefined;
  }
}

function needsServiceConfiguration(): boolean {
  try {
    const authorize = fragmentParams(new URL(window.location.href)).get('desktop_authorize');
    return authorize !== null && new URL(authorize).origin === workosApiOrigin();
  } catch {
    return false;
  }
}

function firstDecision(): Decision {
  if (typeof window === 'undefined' || isInDesktopShell()) return undefined;
  if (needsServiceConfiguration()) return 'reading';
  return evaluate(getIdentityConfiguration());
}

// Outermost element of the root layout: on the browser's "/login" page of a desktop sign-in it shows the
// hand-off page in place of the application.
export function DesktopBrowserHandoffBoundary({ children }: { children: React.ReactNode }) {
  const [decision, setDecision] = useState<Decision>(firstDecision);
  const [storageFailed, setStorageFailed] = useState(false);
  const acted = useRef(false);

  useEffect(() => {
    if (decision !== 'reading') return undefined;
    let live = true;
    readIdentityConfiguration().then(
      (identity) => live && setDecision(evaluate(identity)),
      () => live && setDecision({ kind: 'invalid' }),
    );
    return () => {
      live = false;
    };
  }, [decision]);

  useEffect(() => {
    if (!decision || decision === 'reading' || acted.current) return;
    acted.current = true;
    document.title = getI18n().t('desktopHandoff.return', { defaultValue: 'Return to Corvessa' });
    window.history.replaceState(window.history.state, '', '/login');
    try {
      if (decision.kind === 'authorize') {
        sessionText.set(DESKTOP_BROWSER_HANDOFF_KEY, JSON.stringify(decision.pending));
        window.location.replace(decision.url);
        return;
      }
      sessionText.remove(DESKTOP_BROWSER_HANDOFF_KEY);
    } catch {
      // Storage fails only when the page acts on the decision, so the view can change only here.
      // eslint-disable-next-line react-hooks/set-state-in-effect
      setStorageFailed(true);
      return;
    }
    if (decision.kind === 'callback') window.location.href = decision.url;
  }, [decision]);

  if (decision === undefined) return <>{children}</>;
  if (decision === 'reading') return null;
  let view: HandoffView = decision.kind === 'callback' ? (decision.failed ? 'callbackError' : 'callback') : decision.kind;
  if (storageFailed) view = 'invalid';
  return <DesktopBrowserHandoffPage view={view} callbackUrl={decision.kind === 'callback' ? decision.url : undefined} />;
}

const TEXTS: Record<HandoffView, { heading: [string, string]; message: [string, string] }> = {
  invalid: {
    heading: ['desktopHandoff.invalid.heading', 'Sign-in link unavailable'],
    message: ['desktopHandoff.invalid.message', 'Start sign-in again from Corvessa. Your browser needs to allow site storage for this step.'],
  },
  authorize: {
    heading: ['desktopHandoff.authorize.heading', 'Opening sign-in…'],
    message: ['desktopHandoff.authorize.message', 'Continue signing in with your browser.'],
  },
  callbackError: {
    heading: ['desktopHandoff.callbackError.heading', 'Sign-in wasn’t completed'],
    message: ['desktopHandoff.callbackError.message', 'Return to Corvessa to try again.'],
  },
  callback: {
    heading: ['desktopHandoff.callback.heading', 'Return to Corvessa'],
    message: ['desktopHandoff.callback.message', 'The browser sign-in step is complete. You can close this tab after returning to the app.'],
  },
};

export function DesktopBrowserHandoffPage({ view, callbackUrl }: { view: HandoffView; callbackUrl?: string }) {
  const { t } = useTranslation();
  const [closeTried, setCloseTried] = useState(false);
  // Shown in place of the app, which would otherwise take the splash down.
  useHideSplashWhenReady(true);
  const texts = TEXTS[view];
  const tr = ([key, english]: [string, string]) => t(key, { defaultValue: english });
  return (
    <View style={styles.page}>
      <View style={styles.card}>
        <Text style={styles.brand}>Corvessa</Text>
        <Text style={styles.heading} accessibilityRole="header">
          {tr(texts.heading)}
        </Text>
        <Text style={styles.message}>{tr(texts.message)}</Text>
        {callbackUrl ? (
          // react-native-web renders a Text with href as a real link, so the browser may also offer it to the system.
          <Text role="link" {...({ href: callbackUrl } as object)} style={[styles.primary, styles.primaryLabel]}>
            {tr(['desktopHandoff.return', 'Return to Corvessa'])}
          </Text>
        ) : null}
        <Pressable
          accessibilityRole="button"
          onPress={() => {
            window.close();
            setCloseTried(true);
          }}
          style={styles.close}
        >
          <Text style={styles.closeLabel}>{tr(['desktopHandoff.closeTab', 'Close tab'])}</Text>
        </Pressable>
        {closeTried ? (
          <Text style={styles.message}>
            {tr(['desktopHandoff.closeHint', 'If this tab stays open, close it using your browser’s tab controls.'])}
          </Text>
        ) : null}
      </View>
    </View>
  );
}

const { color, borderRadius, borderWidth, fontSize, containerWidth } = lightTheme;
const styles = StyleSheet.create({
  page: { flex: 1, minHeight: '100%', backgroundColor: color.gray[0], padding: space(6), alignItems: 'center', justifyContent: 'center' },
  card: {
    width: '100%',
    maxWidth: px(containerWidth.card),
    backgroundColor: lightTheme.white,
    borderRadius: px(borderRadius.large),
    borderWidth: px(borderWidth.thin),
    borderColor: color.gray[10],
    padding: space(8),
    gap: space(5),
  },
  brand: { fontSize: px(fontSize.large), fontWeight: '600', color: color.blue[70] },
  heading: { fontSize: px(fontSize.xxxlarge), fontWeight: '600', color: color.gray[100] },
  message: { fontSize: px(fontSize.medium), lineHeight: lineHeightPx('medium', 'mediumParagraph'), color: color.gray[70] },
  primary: { backgroundColor: color.blue[70], borderRadius: px(borderRadius.small), padding: halfSpace(3), textAlign: 'center' },
  primaryLabel: { color: lightTheme.white, fontSize: px(fontSize.medium), fontWeight: '600' },
  close: { padding: halfSpace(2), alignItems: 'center' },
  closeLabel: { color: color.gray[70], fontSize: px(fontSize.medium) },
});
