import { router } from 'expo-router';
import React, { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';

import { ENV, isPushConfigured } from '@/lib/config';
import { useAuthContext } from '@/lib/identity';
import { isInDesktopShell } from '@/lib/platform';

import { browserPushDeps, createPushRegistration, type PushRegistration, type PushRegistrationDeps } from './registration';
import { answerSoundRequests, browserServiceWorkers } from './serviceWorker';
import { armNotificationSound, playNotificationSound } from './sound';

export interface PushNotificationsValue {
  pushToken: string | undefined;
  error: string | undefined;
  requestAndGetToken: () => Promise<string | undefined>;
}

const PushNotificationsContext = createContext<PushNotificationsValue | undefined>(undefined);

export function usePushNotifications(): PushNotificationsValue {
  const value = useContext(PushNotificationsContext);
  if (!value) throw new Error('usePushNotifications must be used within a PushNotificationsProvider');
  return value;
}

export interface PushNotificationsProviderProps {
  children?: ReactNode;
  /** For tests: replaces parts of the browser's push wiring. */
  deps?: Partial<PushRegistrationDeps>;
}

/**
 * Browser push for the signed-in user. Inside the desktop shell only the chime is armed: the shell raises its own
 * toasts from the notification stream. (The pending notification route is opened by the protected layout.)
 */
export function PushNotificationsProvider({ children, deps }: PushNotificationsProviderProps) {
  const { addPreLogoutCleanup } = useAuthContext();
  const [registration] = useState<PushRegistration>(() =>
    createPushRegistration({
      ...browserPushDeps({
        config: ENV.push,
        serviceWorkers: browserServiceWorkers,
        addPreLogoutCleanup,
        navigate: (route) => router.push(route as never),
      }),
      ...deps,
    }),
  );

  useEffect(() => armNotificationSound(), []);

  useEffect(() => {
    if (isInDesktopShell()) return undefined;
    registration.start();
    const container = (deps?.serviceWorkers ?? browserServiceWorkers)();
    const play = deps?.playSound ?? playNotificationSound;
    const stopAnswering = answerSoundRequests(container, play);
    // A build without a push project asks for nothing: no prompt, no worker, no token.
    if (isPushConfigured(deps?.config ?? ENV.push)) void registration.requestAndGetToken();
    return () => {
      stopAnswering();
      registration.dispose();
    };
  }, [registration, deps]);

  const snapshot = useSyncExternalStore(
    registration.subscribe,
    () => `${registration.token ?? ''}\u0000${registration.error ?? ''}`,
    () => '',
  );
  const value = useMemo<PushNotificationsValue>(
    () => ({ pushToken: registration.token, error: registration.error, requestAndGetToken: registration.requestAndGetToken }),
    // The snapshot stands for the registration's token and error.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [registration, snapshot],
  );
  return <PushNotificationsContext.Provider value={value}>{children}</PushNotificationsContext.Provider>;
}
