import React, { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';

import { Loader } from '@/components/kit';
import { beginAuthRestore } from '@/lib/accounts';
import { t } from '@/lib/i18n';
import { subscribeConnectivity } from '@/lib/connectivity';
import {
  activateIdentityConfiguration,
  isUsableIdentityConfiguration,
  startIdentityConfigurationRetry,
  inDesktopShell,
  cachedIdentityConfiguration,
  readIdentityConfiguration,
  sameIdentityProvider,
  subscribeIdentityConfiguration,
  type IdentityConfiguration,
} from '@/lib/identity';

import { Auth0Root } from './Auth0Root';
import { CookieAuthProvider } from './CookieAuthProvider';
import { StatusScreen } from './StatusScreen';
import { WorkOSProvider } from './WorkOSProvider';

// Mounts the sign-in provider of the identity configuration in force, and switches (wiping the old provider's
// data first) whenever the service names another one.

type Phase = { kind: 'loading' } | { kind: 'ready'; config: IdentityConfiguration } | { kind: 'failed' };

export function IdentitySwitch({ children }: { children?: ReactNode }) {
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const run = useRef(0);

  const apply = useCallback(async (notified?: IdentityConfiguration) => {
    const mine = ++run.current;
    let next = notified;
    for (;;) {
      beginAuthRestore();
      const config = next ?? cachedIdentityConfiguration() ?? (await readIdentityConfiguration());
      try {
        await activateIdentityConfiguration(config);
      } catch {
        if (mine === run.current) setPhase({ kind: 'failed' });
        return;
      }
      if (mine !== run.current) return;
      setPhase({ kind: 'ready', config });
      // A fresh read that names another provider is handled like a notification.
      const fresh = await readIdentityConfiguration();
      if (mine !== run.current || sameIdentityProvider(fresh, config)) return;
      next = fresh;
    }
  }, []);

  useEffect(() => {
    void apply();
    return subscribeIdentityConfiguration((config) => void apply(config));
  }, [apply]);

  // A configuration that cannot sign in (the service was out of reach and nothing usable was stored): ask the
  // service again until it names one.
  const unusable = phase.kind === 'ready' && !isUsableIdentityConfiguration(phase.config);
  useEffect(() => {
    if (!unusable) return undefined;
    return startIdentityConfigurationRetry({
      read: readIdentityConfiguration,
      onFound: (config) => void apply(config),
      subscribeOnline: (callback) => {
        const unsubscribe = subscribeConnectivity((status) => {
          if (status !== 'offline') callback();
        });
        if (typeof window === 'undefined') return unsubscribe;
        window.addEventListener('online', callback);
        return () => {
          unsubscribe();
          window.removeEventListener('online', callback);
        };
      },
    });
  }, [apply, unusable]);

  if (phase.kind === 'failed') {
    return (
      <StatusScreen
        title={t('identity.switch.failedTitle', 'Could not finish signing you out')}
        text={t('identity.switch.failedText', 'A previous session could not be removed from this device. Signing in again clears it.')}
        actionLabel={t('identity.switch.signInAgain', 'Sign in again')}
        actionIcon="log-in"
        onAction={() => void apply()}
      />
    );
  }
  if (phase.kind === 'loading') return <Loader size="large" />;
  const { config } = phase;
  if (config.provider === 'auth0') return <Auth0Root>{children}</Auth0Root>;
  if (inDesktopShell()) {
    return (
      <WorkOSProvider key={config.workosClientId} config={config}>
        {children}
      </WorkOSProvider>
    );
  }
  return <CookieAuthProvider>{children}</CookieAuthProvider>;
}
