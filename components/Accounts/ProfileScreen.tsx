import { Redirect, useRouter } from 'expo-router';
import React, { useEffect, useState, type ReactNode } from 'react';
import { Pressable, ScrollView, View, type ViewStyle } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { HeaderLeadingButton, SSmHeader } from '@/components/Layout/Header';
import { requestProfileMenu } from '@/components/navigation/profileMenuRequest';
import { Icon, type IconName } from '@/components/kit/icons';
import { openExternalUrl } from '@/components/overlays';
import { Body, Caption, Title } from '@/components/kit';
import { logoutRequest } from '@/lib/accounts';
import { useOtherAccountUnreadCounts, useAuthContext } from '@/lib/identity';
import { ENV } from '@/lib/config';
import { t } from '@/lib/i18n';
import { useUserStateContext } from '@/lib/presence';
import { HOME_ROUTE, SETTINGS_ROUTE } from '@/lib/routes';
import { useScreenSm, useColorModeContext, EColorMode, px, useTheme } from '@/lib/theme';

import { logOutAllProfiles } from './logOutAllProfiles';
import { ManageProfilesModal } from './ManageProfilesModal';
import { ProfileList } from './ProfileList';
import { useManageAccounts } from './useManageAccounts';

function Section({ title, children }: { title?: string; children: ReactNode }) {
  const theme = useTheme();
  return (
    <View style={{ gap: px(theme.spacing[2]) }}>
      {title ? (
        <Caption weight="medium" style={{ paddingHorizontal: px(theme.spacing[1]) }}>
          {title}
        </Caption>
      ) : null}
      <View style={{ borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.card, padding: px(theme.spacing[2]) }}>
        {children}
      </View>
    </View>
  );
}

function ActionRow({ icon, label, intent, disabled, onPress }: { icon: IconName; label: string; intent?: 'error'; disabled?: boolean; onPress(): void }) {
  const theme = useTheme();
  return (
    <Pressable
      accessibilityRole="button"
      accessibilityLabel={label}
      disabled={disabled}
      onPress={onPress}
      style={(state) =>
        ({
          flexDirection: 'row',
          alignItems: 'center',
          gap: px(theme.spacing[3]),
          minHeight: px(theme.layout.touchTarget),
          paddingHorizontal: px(theme.spacing[2]),
          borderRadius: px(theme.borderRadius.small),
          opacity: disabled ? 0.5 : 1,
          backgroundColor: (state as { hovered?: boolean }).hovered || state.pressed ? theme.color.gray[5] : 'transparent',
        }) as ViewStyle
      }
    >
      <Icon name={icon} size="small" intent={intent ?? 'secondary'} />
      <Body intent={intent} style={{ flex: 1 }}>
        {label}
      </Body>
      <Icon name="chevron-right" size="small" intent="secondary" />
    </Pressable>
  );
}

function ThemeChoice() {
  const theme = useTheme();
  const { colorMode, toggleColorMode } = useColorModeContext();
  const modes: { mode: EColorMode; label: string; icon: IconName }[] = [
    { mode: EColorMode.System, label: t('profile:theme.system', 'System'), icon: 'auto' },
    { mode: EColorMode.Light, label: t('profile:theme.light', 'Light'), icon: 'sun' },
    { mode: EColorMode.Dark, label: t('profile:theme.dark', 'Dark'), icon: 'moon' },
  ];
  return (
    <View role="radiogroup" accessibilityLabel={t('profile:theme.title', 'Theme')} style={{ flexDirection: 'row', gap: px(theme.spacing[1]) }}>
      {modes.map(({ mode, label, icon }) => {
        const selected = colorMode === mode;
        return (
          <Pressable
            key={mode}
            role="radio"
            aria-checked={selected}
            accessibilityLabel={label}
            onPress={() => toggleColorMode(mode)}
            style={{
              flex: 1,
              alignItems: 'center',
              gap: px(theme.spacing[1]),
              paddingVertical: px(theme.spacing[2]),
              borderRadius: px(theme.borderRadius.small),
              borderWidth: px(theme.borderWidth.thin),
              borderColor: selected ? theme.color.blue[60] : 'transparent',
              backgroundColor: selected ? theme.color.blue[5] : 'transparent',
            }}
          >
            <Icon name={icon} size="small" intent={selected ? 'primary' : 'secondary'} />
            <Caption weight={selected ? 'semibold' : 'normal'} intent={selected ? 'primary' : 'secondary'}>
              {label}
            </Caption>
          </Pressable>
        );
      })}
    </View>
  );
}

function AvailabilityRow() {
  const { userState, updateAvailabilitySetting, isUpdating } = useUserStateContext();
  const appearingOffline = userState?.availabilitySetting === 'OFFLINE';
  return (
    <ActionRow
      icon={appearingOffline ? 'circle-filled' : 'moon'}
      label={appearingOffline ? t('profile:setOnline', 'Set yourself online') : t('profile:setAway', 'Set yourself as away')}
      disabled={isUpdating || !userState}
      onPress={() => void updateAvailabilitySetting(appearingOffline ? 'AUTO' : 'OFFLINE')}
    />
  );
}

/** The account menu as a page, for small screens. */
export function ProfileScreen() {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const auth = useAuthContext();
  const [managing, setManaging] = useState(false);
  const manage = useManageAccounts();
  const unreadCounts = useOtherAccountUnreadCounts(auth.accounts.filter((a) => a.id !== auth.activeAccountId).map((a) => a.id));

  // Wide windows keep these actions in the rail's profile menu: the page hands over to it rather than just leaving.
  if (!small) return <WideProfileRedirect />;

  const logOutAll = async () => {
    try {
      await logOutAllProfiles(auth);
    } catch (e) {
      console.error('Failed to remove account:', e);
    }
  };

  const goBack = () => {
    if (router.canGoBack()) router.back();
    else router.replace(HOME_ROUTE as never);
  };

  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.body }}>
      <PageTitle name={t('profile.pageTitle', 'Profile')} />
      <SSmHeader bordered>
        <HeaderLeadingButton leftIcon="chevron-left" label={t('profile:back', 'Back')} hideLabel accessibilityLabel={t('profile:back', 'Back')} onPress={goBack} />
        <Title size="medium" weight="semibold" accessibilityRole="header" numberOfLines={1} style={{ flex: 1 }}>
          {t('profile:title', 'Profile')}
        </Title>
      </SSmHeader>
      <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: px(theme.spacing[4]), gap: px(theme.spacing[5]) }}>
      <Section title={t('profile:profiles', 'Profiles')}>
        <ProfileList manage={manage} unreadCounts={unreadCounts} />
        <View style={{ height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle, marginVertical: px(theme.spacing[2]) }} />
        <ActionRow icon="plus" label={t('profile:addProfile', 'Add profile')} onPress={() => void manage.addProfile()} />
        <ActionRow icon="user" label={t('profile:manageProfiles', 'Manage profiles')} onPress={() => setManaging(true)} />
        <ActionRow icon="log-out" label={t('profile:logOutOfAllProfiles', 'Log out of all profiles')} onPress={() => void logOutAll()} />
      </Section>
      <Section title={t('profile:theme.title', 'Theme')}>
        <ThemeChoice />
      </Section>
      <Section>
        <AvailabilityRow />
        <ActionRow icon="settings" label={t('profile:settings', 'Settings')} onPress={() => router.push(SETTINGS_ROUTE as never)} />
        <ActionRow icon="help" label={t('profile:contactSupport', 'Contact support')} onPress={() => void openExternalUrl(ENV.supportUrl)} />
        <ActionRow icon="log-out" intent="error" label={t('profile:logout', 'Logout')} onPress={() => void auth.logout(logoutRequest('profileMenuSignOut'))} />
      </Section>
      </ScrollView>
      <ManageProfilesModal isOpen={managing} onClose={() => setManaging(false)} unreadCounts={unreadCounts} />
    </View>
  );
}

function WideProfileRedirect() {
  useEffect(() => requestProfileMenu(), []);
  return <Redirect href="/" />;
}
