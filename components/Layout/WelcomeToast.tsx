import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { showToast } from '@/components/kit/toastStore';
import { openExternalUrl } from '@/components/overlays';
import {
  getAccountAvatarUri,
  getAccountDisplayName,
  getAccountEmail,
  isProfileOfAccount,
  type StoredAccount,
} from '@/lib/accounts';
import { ENV } from '@/lib/config';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity';
import { UserStore } from '@/lib/storage';
import { useWorkspaceDomainInfo, type WorkspaceDomainInfo, type WorkspaceSummary } from '@/lib/workspaces';

import { useActiveWorkspace } from './ActiveWorkspace';
import { WelcomeConfetti } from './WelcomeConfetti';
import { celebrationRunning, consumeWelcomeConfetti, markWelcomeConfettiPending, noteCelebration, storedUserId } from './welcomeCelebration';

export const WELCOME_TOAST_MS = 6000;
export const TEAM_REQUEST_TOAST_MS = 8000;

const isPersonal = (w: WorkspaceSummary | undefined) => (w?.type ?? '').toUpperCase() === 'PERSONAL';
const isOrganisation = (w: WorkspaceSummary | undefined) => !!w?.type && !isPersonal(w);

function useStoredUser() {
  const [user, setUser] = useState(() => readStoredUser());
  useEffect(() => UserStore.subscribe(() => setUser(readStoredUser())), []);
  return user;
}

function readStoredUser(): { id: string; email?: string } | null {
  try {
    const u = UserStore.getItem();
    return u ? { id: u.id, email: typeof u.email === 'string' ? u.email : undefined } : null;
  } catch {
    return null;
  }
}

function showWelcome(workspace: WorkspaceSummary | undefined, account: StoredAccount, domain: WorkspaceDomainInfo | undefined) {
  if (isPersonal(workspace) && domain?.inferredDomain) {
    showToast({
      id: 'welcome',
      type: 'information',
      icon: null,
      duration: TEAM_REQUEST_TOAST_MS,
      title: t('components.welcomeToast.teamRequestTitle', 'Request a team workspace'),
      message: t('components.welcomeToast.teamRequestBody', 'Contact support to request approval for a team workspace for your organization.'),
      action: { label: t('components.welcomeToast.contactSupport', 'Contact support'), onPress: () => void openExternalUrl(ENV.supportUrl) },
    });
    return;
  }
  showToast({
    id: 'welcome',
    type: 'accountSwitch',
    duration: WELCOME_TOAST_MS,
    title:
      isOrganisation(workspace) && workspace?.name
        ? t('components.welcomeToast.team', 'Welcome to {{teamName}} team in Corvessa 🎉', { teamName: workspace.name })
        : t('components.welcomeToast.default', 'Welcome to Corvessa 🎉'),
    account: { name: getAccountDisplayName(account), email: getAccountEmail(account), picture: getAccountAvatarUri(account) },
  });
}

/** The welcome after a sign-in that asked for one: confetti and a toast, once. */
export function WelcomeToast() {
  const auth = useAuthContext();
  const { workspace, isLoading } = useActiveWorkspace();
  const storedUser = useStoredUser();

  const account = useMemo<StoredAccount | undefined>(
    () =>
      auth.accounts.find((a) => a.id === auth.activeAccountId) ??
      (auth.user && auth.activeAccountId ? { id: auth.activeAccountId, user: auth.user as StoredAccount['user'], lastUsed: 0 } : undefined),
    [auth.accounts, auth.activeAccountId, auth.user],
  );
  const matches = !!account && !!storedUser && isProfileOfAccount(account, storedUser, auth.activeAccountId ?? undefined);
  const ready = matches && !isLoading;
  const userId = storedUser?.id;

  // Which celebration this mount runs, and whether its toast is out yet.
  const started = useRef<{ userId: string; toastShown: boolean } | null>(null);
  const [confetti, setConfetti] = useState(0);
  const [toastDue, setToastDue] = useState(false);

  useEffect(() => {
    if (!ready || !userId || started.current) return;
    /* eslint-disable react-hooks/set-state-in-effect -- the celebration starts from stored state once the layout is ready */
    if (consumeWelcomeConfetti()) {
      started.current = { userId, toastShown: false };
      noteCelebration(userId);
      setToastDue(true);
      setConfetti((n) => n + 1);
    } else if (celebrationRunning(userId)) {
      started.current = { userId, toastShown: true };
      setConfetti((n) => n + 1);
    }
    /* eslint-enable react-hooks/set-state-in-effect */
  }, [ready, userId]);

  const domainQuery = useWorkspaceDomainInfo(workspace?.id, toastDue && isPersonal(workspace));
  const domainSettled = !isPersonal(workspace) || !domainQuery.isPending || domainQuery.isError || domainQuery.fetchStatus === 'paused';

  useEffect(() => {
    if (!toastDue || !domainSettled || !account || !started.current) return;
    started.current.toastShown = true;
    setToastDue(false);
    showWelcome(workspace, account, domainQuery.data);
  }, [toastDue, domainSettled, account, workspace, domainQuery.data]);

  // Leaving before the toast was out hands the welcome to the next mount.
  const rearmed = useRef(false);
  useEffect(() => {
    if (rearmed.current) {
      // the same mount came back (a development double run): take the mark again
      rearmed.current = false;
      consumeWelcomeConfetti();
    }
    return () => {
      const run = started.current;
      if (run && !run.toastShown && storedUserId() === run.userId) {
        markWelcomeConfettiPending();
        rearmed.current = true;
      }
    };
  }, []);

  const done = useCallback(() => setConfetti(0), []);
  return confetti ? <WelcomeConfetti key={confetti} onDone={done} /> : null;
}
