import React from 'react';
import { Pressable, View, type ViewStyle } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { CountBadge, UserAvatar, Body, Caption, SButton, Small } from '@/components/kit';
import { getAccountAvatarUri, getAccountDisplayName, getAccountEmail, type StoredAccount } from '@/lib/accounts';
import { t } from '@/lib/i18n';
import { halfSpace, px, useTheme } from '@/lib/theme';

import type { ManageAccounts } from './useManageAccounts';

function CurrentMark() {
  const theme = useTheme();
  return (
    <View
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: px(theme.spacing[1]),
        paddingHorizontal: px(theme.spacing[2]),
        paddingVertical: halfSpace(0),
        borderRadius: px(theme.borderRadius.max),
        backgroundColor: theme.color.green[5],
      }}
    >
      <Icon name="check" size="xsmall" color={theme.color.green[80]} />
      <Small weight="medium" color={theme.color.green[80]}>
        {t('profile:current', 'Current')}
      </Small>
    </View>
  );
}

interface RowProps {
  account: StoredAccount;
  active: boolean;
  onlyOne: boolean;
  busy: boolean;
  disabled: boolean;
  unread?: number;
  onChoose(): void;
  onRemove(): void;
}

function ProfileRow({ account, active, onlyOne, busy, disabled, unread = 0, onChoose, onRemove }: RowProps) {
  const theme = useTheme();
  const name = getAccountDisplayName(account);
  const email = getAccountEmail(account);
  const removeLabel = onlyOne ? t('profile:logOutProfile', 'Log out') : t('profile:removeProfile', 'Remove');
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: px(theme.spacing[2]) }}>
      <Pressable
        accessibilityRole="button"
        accessibilityLabel={active ? name : t('profile:switchTo', 'Switch to {{name}}', { name })}
        accessibilityState={{ selected: active, disabled: disabled && !active }}
        disabled={active || disabled}
        onPress={onChoose}
        style={(state) =>
          ({
            flex: 1,
            minWidth: 0,
            flexDirection: 'row',
            alignItems: 'center',
            gap: px(theme.spacing[3]),
            paddingVertical: px(theme.spacing[2]),
            paddingHorizontal: px(theme.spacing[2]),
            borderRadius: px(theme.borderRadius.small),
            backgroundColor: !active && (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : 'transparent',
            cursor: active ? 'default' : 'pointer',
          }) as ViewStyle
        }
      >
        <View>
          <UserAvatar size="medium" name={name} picture={getAccountAvatarUri(account)} />
          {unread > 0 ? (
            <View style={{ position: 'absolute', top: -4, right: -6 }}>
              <CountBadge count={unread} compact corner={false} />
            </View>
          ) : null}
        </View>
        <View style={{ flex: 1, minWidth: 0, gap: halfSpace(0) }}>
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: px(theme.spacing[2]) }}>
            <Body weight="semibold" ellipsis style={{ flexShrink: 1 }}>
              {name}
            </Body>
            {active ? <CurrentMark /> : null}
          </View>
          {email && email !== name ? (
            <Caption ellipsis selectable>
              {email}
            </Caption>
          ) : null}
        </View>
      </Pressable>
      <View style={{ justifyContent: 'center' }}>
        <SButton
          size="xsmall"
          variant="outline"
          intent="secondary"
          label={removeLabel}
          accessibilityLabel={onlyOne ? t('profile:logOutOf', 'Log out of {{name}}', { name }) : t('profile:removeNamed', 'Remove {{name}}', { name })}
          loading={busy}
          disabled={disabled && !busy}
          onPress={onRemove}
        />
      </View>
    </View>
  );
}

/** Every profile of this device: the current one marked, the others switched to by a press, each removable. */
export function ProfileList({ manage, unreadCounts = {} }: { manage: ManageAccounts; unreadCounts?: Record<string, number> }) {
  const theme = useTheme();
  const { accounts, activeId, busyId, isSwitching } = manage;
  // The current profile first, then the others by when they were last used.
  const ordered = [...accounts].sort((a, b) => (a.id === activeId ? -1 : b.id === activeId ? 1 : b.lastUsed - a.lastUsed));
  return (
    <View role="list" style={{ gap: px(theme.spacing[1]) }}>
      {ordered.map((account) => (
        <View role="listitem" key={account.id}>
          <ProfileRow
            account={account}
            active={account.id === activeId}
            onlyOne={accounts.length === 1}
            busy={busyId === account.id}
            disabled={busyId !== null || isSwitching}
            unread={account.id === activeId ? 0 : unreadCounts[account.id]}
            onChoose={() => void manage.chooseProfile(account)}
            onRemove={() => void manage.removeProfile(account)}
          />
        </View>
      ))}
    </View>
  );
}
