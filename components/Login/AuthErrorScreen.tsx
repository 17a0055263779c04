import { useRouter } from 'expo-router';
import React, { useEffect, useState } from 'react';
import { Pressable, View } from 'react-native';

import { EmptyState, Body, Code, Loader, SButton } from '@/components/kit';
import { PageTitle } from '@/components/frame/PageTitle';
import { getStoredAccounts, logoutRequest } from '@/lib/accounts';
import {
  authErrorReturnRoute,
  useAuthContext,
  CookieAuthError,
  checkSiteReachable,
  usesCookieAuth,
  clearAuth0Cache,
  removeSDKSnapshot,
} from '@/lib/identity';
import { t } from '@/lib/i18n';
import { px, sharedTokens, space } from '@/lib/theme';


function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return '';
}

function isMissingCredentials(error: unknown): boolean {
  const e = error as { name?: string; code?: string; message?: string } | null;
  if (!e) return false;
  return ['credentials_not_found', 'missing_refresh_token', 'NO_CREDENTIALS', 'noCredentials'].some((k) => e.message === k || e.code === k || e.name === k);
}

function utcStamp(time: number): string {
  return `${new Date(time).toISOString().slice(0, 19).replace('T', ' ')} UTC`;
}

export function errorDetailLines(error: unknown, host: string, reachable: boolean | null): string[] {
  const lines = [messageOf(error)].filter(Boolean);
  if (!(error instanceof CookieAuthError)) return lines;
  const d = error.diagnostics;
  const yesNo = (v: boolean) => (v ? 'yes' : 'no');
  const status = d.responseStatus ?? (error.status || undefined);
  if (status !== undefined) lines.push(`HTTP status: ${status}`);
  if (d.operation) lines.push(`Request: ${d.operation}`);
  if (d.browserMessage) lines.push(`Browser says: ${d.browserMessage}`);
  lines.push(`Failed after: ${d.elapsedMs} ms`);
  if (d.online !== undefined) lines.push(`Browser online: ${yesNo(d.online)}`);
  lines.push(`${host} reachable: ${reachable === null ? 'checking…' : yesNo(reachable)}`);
  lines.push(`Time: ${utcStamp(d.failedAt)}`);
  return lines;
}

function ErrorDetails({ error }: { error: unknown }) {
  const [open, setOpen] = useState(false);
  const [reachable, setReachable] = useState<boolean | null>(null);
  const host = typeof window !== 'undefined' ? window.location.host : '';
  useEffect(() => {
    if (!open || !(error instanceof CookieAuthError)) return;
    let live = true;
    void checkSiteReachable().then(
      (ok: boolean) => live && setReachable(ok),
      () => live && setReachable(false),
    );
    return () => {
      live = false;
    };
  }, [error, open]);
  return (
    <View style={{ alignItems: 'center', gap: space(2), maxWidth: px(sharedTokens.containerWidth.reading) }}>
      <Pressable accessibilityRole="button" onPress={() => setOpen((v) => !v)}>
        <Body intent="primary">{open ? t('auth.errorScreen.hideDetails', 'Hide error details') : t('auth.errorScreen.showDetails', 'Show error details')}</Body>
      </Pressable>
      {open ? (
        <Code selectable size="xsmall">
          {errorDetailLines(error, host, reachable).join('\n')}
        </Code>
      ) : null}
    </View>
  );
}

export function AuthErrorScreen() {
  const auth = useAuthContext();
  const router = useRouter();
  const error = auth.error ?? auth.initError;
  const networkError = auth.networkError;
  const returnRoute = authErrorReturnRoute();

  const backToLogin = async () => {
    try {
      await auth.logout(logoutRequest('errorRecovery'));
    } finally {
      clearAuth0Cache();
      for (const account of getStoredAccounts()) removeSDKSnapshot(account.id);
      router.replace('/login');
    }
  };

  const missing = !networkError && error && (messageOf(error) === 'credentials_not_found' || isMissingCredentials(error));
  const settled = !auth.isLoading && !networkError && !error;
  useEffect(() => {
    if (missing) router.replace('/login');
    else if (settled) router.replace(returnRoute as never);
  }, [missing, returnRoute, router, settled]);

  const title = <PageTitle name={networkError ? t('auth.errorScreen.networkTitle', 'Network Error') : t('auth.errorScreen.failedTitle', 'Login Failed')} />;
  if (auth.isLoading) {
    return (
      <>
        {title}
        <Loader size="large" />
      </>
    );
  }

  const loginButton = <SButton intent="primary" leftIcon="log-in" label={t('auth.errorScreen.backToLogin', 'Back to login')} onPress={() => void backToLogin()} />;
  let body: React.ReactNode = null;
  if (networkError) {
    const cookie = usesCookieAuth();
    body = (
      <EmptyState
        icon="wifi"
        title={t('auth.errorScreen.reconnectTitle', "Let's get you reconnected")}
        description={t('auth.errorScreen.reconnectText', 'Please check your internet connection and try again.')}
        actions={
          <SButton
            intent="primary"
            label={cookie ? t('common.retry', 'Retry') : t('auth.errorScreen.reload', 'Reload')}
            onPress={() => (cookie ? void auth.initializeAuth() : window.location.assign(returnRoute))}
          />
        }
      />
    );
    return (
      <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: space(4), padding: space(6) }}>
        {title}
        {body}
        <ErrorDetails error={networkError} />
      </View>
    );
  }
  if (!error || missing) {
    return (
      <>
        {title}
        <Loader size="large" />
      </>
    );
  }
  const message = messageOf(error);
  let details = false;
  if (message === 'email_not_verified') {
    body = <EmptyState icon="mail" title={t('auth.errorScreen.verifyTitle', 'Verify your email')} description={t('auth.errorScreen.verifyText', 'Click the link in the email to verify your email')} actions={loginButton} />;
  } else if (message === 'invalid_state') {
    body = <EmptyState icon="warning" title={t('auth.errorScreen.invalidStateTitle', 'Invalid state')} description={t('auth.errorScreen.invalidStateText', 'Login again to continue')} actions={loginButton} />;
  } else {
    details = true;
    body = (
      <EmptyState
        icon="warning"
        intent="error"
        title={t('auth.errorScreen.genericTitle', "We couldn't sign you in")}
        description={t(
          'auth.errorScreen.genericText',
          'Something went wrong while connecting to Corvessa. Please sign in again. If this keeps happening, try again later.',
        )}
        actions={loginButton}
      />
    );
  }
  return (
    <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: space(4), padding: space(6) }}>
      {title}
      <View style={{ flexShrink: 0 }}>{body}</View>
      {details ? <ErrorDetails error={error} /> : null}
    </View>
  );
}
