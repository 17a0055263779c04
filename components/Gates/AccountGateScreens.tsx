import React, { useRef, useState } from 'react';

import { logoutRequest, restoreUser as defaultRestoreUser } from '@/lib/accounts';
import { type AccountRestriction, useAuthActions } from '@/lib/identity';
import { t } from '@/lib/i18n';
import { UserStore } from '@/lib/storage';

import { accountRestrictionCopy, accountRestrictionFromError } from './copy';
import { GateMessage } from './GateScreen';

export function AccountRestrictedScreen({ restriction }: { restriction: AccountRestriction | null }) {
  const auth = useAuthActions();
  const { title, body } = accountRestrictionCopy(t, restriction);
  return (
    <GateMessage
      title={title}
      lines={[body]}
      actions={[
        {
          label: t('signOut', 'Sign out'),
          icon: 'log-out',
          intent: 'primary',
          onPress: () => void auth.logout(logoutRequest('accountRestricted')),
        },
      ]}
    />
  );
}

function storedUser() {
  try {
    return UserStore.getItem();
  } catch {
    return undefined;
  }
}

export function AccountDeletedScreen({ restoreUser = defaultRestoreUser }: { restoreUser?: () => Promise<unknown> }) {
  const auth = useAuthActions();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [restriction, setRestriction] = useState<AccountRestriction | null>(null);
  // A restore that went through is not asked for again when only the sign-in after it failed.
  const restored = useRef(false);

  const restore = async () => {
    setBusy(true);
    setError(null);
    if (!restored.current) {
      try {
        await restoreUser();
        restored.current = true;
      } catch (failure) {
        const learnt = accountRestrictionFromError(failure);
        if (learnt) setRestriction(learnt);
        setError(learnt ? accountRestrictionCopy(t, learnt).body : 'Failed to restore account. Please try again.');
        setBusy(false);
        return;
      }
    }
    try {
      if ((await auth.initializeAuth()) === false) throw new Error('sign-in did not complete');
      const user = storedUser();
      if (user) await auth.updateActiveAccountInternalUser(user);
    } catch {
      setError(t('accountRestoredButSigninFailedPleaseTryAgainOrSignOut', 'Account restored, but sign-in failed. Please try again or sign out.'));
    } finally {
      setBusy(false);
    }
  };

  const lines = [t('thisAccountHasBeenDeletedAndIsNoLongerAccessible', 'This account has been deleted and is no longer accessible.')];
  if (!restriction) lines.push(t('youCanRestoreYourAccountToContinueUsingIt', 'You can restore your account to continue using it.'));

  return (
    <GateMessage
      title={t('accountDeleted', 'Account Deleted')}
      lines={lines}
      error={error}
      actions={[
        ...(restriction
          ? []
          : [{ label: t('restoreAccount', 'Restore Account'), icon: 'refresh' as const, intent: 'primary' as const, loading: busy, disabled: busy, onPress: () => void restore() }]),
        {
          label: t('signOut', 'Sign out'),
          icon: 'log-out',
          intent: 'secondary',
          disabled: busy,
          onPress: () => void auth.logout(logoutRequest('accountDeleted')),
        },
      ]}
    />
  );
}
