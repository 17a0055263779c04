import React from 'react';

import { logOutAllProfiles } from '@/components/Accounts/logOutAllProfiles';
import { CountBadge, UserAvatar } from '@/components/kit';
import type { MenuItem } from '@/components/overlays';
import {
  getAccountAvatarUri,
  getAccountDisplayName,
  getAccountEmail,
  getEffectiveActiveAccountId,
  logoutRequest,
  saveSwitchToast,
  type StoredAccount,
} from '@/lib/accounts';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity';
import { useColorModeContext, EColorMode } from '@/lib/theme';

export interface AccountSwitcherOptions {
  statusItem?: MenuItem;
  availabilityItem?: MenuItem;
  onSettings?: () => void;
  onSupport?: () => void;
  /** Opens the manage-profiles dialog. */
  onManageProfiles?: () => void;
  unreadCounts?: Record<string, number>;
}

function accountLabel(account: StoredAccount): string {
  const email = getAccountEmail(account);
  const name = getAccountDisplayName(account);
  return email && email !== name ? `${name} · ${email}` : name;
}

/** The profile menu: accounts first, then profile management, then the app's own actions. */
export function useAccountSwitcher({ statusItem, availabilityItem, onSettings, onSupport, onManageProfiles, unreadCounts = {} }: AccountSwitcherOptions = {}): MenuItem[] {
  const auth = useAuthContext();
  const { colorMode, toggleColorMode } = useColorModeContext();
  const activeId = getEffectiveActiveAccountId(auth.accounts, auth.activeAccountId, auth.previousAccountId);
  const active = auth.accounts.find((a) => a.id === activeId);
  const others = auth.accounts.filter((a) => a.id !== activeId);
  const items: MenuItem[] = [];
  // Signing every profile out ends on the login page.
  const logOutAll = async () => {
    try {
      await logOutAllProfiles(auth);
    } catch (e) {
      console.error('Failed to remove account:', e);
    }
  };

  if (active) {
    items.push({
      kind: 'checkbox',
      key: `account:${active.id}`,
      label: accountLabel(active),
      selected: true,
      suffix: undefined,
    } as MenuItem);
  }
  for (const account of others) {
    const count = unreadCounts[account.id] ?? 0;
    items.push({
      kind: 'default',
      key: `account:${account.id}`,
      label: accountLabel(account),
      suffix: count > 0 ? <CountBadge count={count} compact corner={false} /> : <UserAvatar size="xsmall" name={getAccountDisplayName(account)} picture={getAccountAvatarUri(account)} />,
      onSelect: () => {
        if (auth.isSwitchingAccount) return;
        saveSwitchToast(account);
        void auth.switchAccount(account.id);
      },
    });
  }
  if (statusItem) items.push(statusItem);
  if (availabilityItem) items.push(availabilityItem);
  if (auth.accounts.length > 0) {
    items.push({
      kind: 'submenu',
      key: 'manageProfiles',
      label: t('profile:manageProfiles', 'Manage profiles'),
      icon: 'user',
      items: [
        ...(onManageProfiles
          ? [{ kind: 'default', key: 'manageProfilesDialog', label: t('profile:manageProfilesOpen', 'Manage profiles…'), icon: 'user', onSelect: onManageProfiles } as MenuItem]
          : []),
        { kind: 'default', key: 'addProfile', label: t('profile:addProfile', 'Add profile'), icon: 'plus', onSelect: () => void auth.login({ addAccount: true }) },
        {
          kind: 'default',
          key: 'logOutAllProfiles',
          label: t('profile:logOutOfAllProfiles', 'Log out of all profiles'),
          icon: 'log-out',
          onSelect: () => void logOutAll(),
        },
      ],
    });
  }
  const modes: { mode: EColorMode; label: string }[] = [
    { mode: EColorMode.System, label: t('profile:theme.system', 'System') },
    { mode: EColorMode.Light, label: t('profile:theme.light', 'Light') },
    { mode: EColorMode.Dark, label: t('profile:theme.dark', 'Dark') },
  ];
  const appItems: MenuItem[] = [
    {
      kind: 'submenu',
      key: 'theme',
      label: t('profile:theme.title', 'Theme'),
      icon: 'sun',
      items: modes.map(({ mode, label }) => ({ kind: 'checkbox', key: `theme:${mode}`, label, selected: colorMode === mode, onSelect: () => toggleColorMode(mode) })),
    },
  ];
  if (onSettings) appItems.push({ kind: 'default', key: 'settings', label: t('profile:settings', 'Settings'), icon: 'settings', onSelect: onSettings });
  if (onSupport) appItems.push({ kind: 'default', key: 'support', label: t('profile:contactSupport', 'Contact support'), icon: 'help', onSelect: onSupport });
  appItems.push({ kind: 'default', key: 'logout', label: t('profile:logout', 'Logout'), icon: 'log-out', onSelect: () => void auth.logout(logoutRequest('profileMenuSignOut')) });
  items.push({ kind: 'section', key: 'app', items: appItems });
  return items;
}
