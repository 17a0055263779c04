import { usePathname, useRouter } from 'expo-router';
import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { BorderedHeader } from '@/components/Layout';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { ENotificationTab, useMarkAllNotificationsAsRead } from '@/lib/notifications';
import { ALL_REPLIES_ROUTE, getDraftsSentRoute, NOTIFICATIONS_ROUTE } from '@/lib/routes';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { ActivitiesList } from './ActivitiesList';
import { activitiesSectionOf, leavesForListOnScopeChange } from './sections';
import { ACTIVITY_SCOPES, setActivitiesScope, setActivitiesUnreadOnly, useActivitiesFilter } from './filterStore';

// The activities list with its controls: the scopes, the Unread toggle, "Mark all as read", and on large screens
// the links to all replies and to drafts and sent.

const scopeLabel = (tab: ENotificationTab) => {
  switch (tab) {
    case ENotificationTab.Mention:
      return t('notifications:tabs.mention', 'Mentions');
    case ENotificationTab.Reply:
      return t('notifications:tabs.replies', 'Replies');
    default:
      return t('notifications:tabs.all', 'All');
  }
};

function Chip({ label, selected, onPress, testID, role = 'tab' }: { label: string; selected: boolean; onPress: () => void; testID: string; role?: 'tab' | 'switch' }) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole={role}
      accessibilityState={role === 'tab' ? { selected } : { checked: selected }}
      onPress={onPress}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(1),
        paddingHorizontal: space(2),
        height: 28,
        justifyContent: 'center',
        borderRadius: 14,
        // The toggle is outlined, apart from the scopes.
        borderWidth: role === 'switch' ? px(theme.borderWidth.thin) : 0,
        borderColor: selected ? theme.primary : theme.border.subtle,
        backgroundColor: selected ? theme.color.gray[10] : 'transparent',
      }}
    >
      {role === 'switch' && selected ? <Icon name="check" size="xsmall" color={theme.primary} /> : null}
      <Text size="small" weight={selected ? 'semibold' : 'normal'} color={selected ? theme.primary : theme.secondary}>
        {label}
      </Text>
    </Pressable>
  );
}

function LinkRow({ icon, label, href, testID, active }: { icon: IconName; label: string; href: string; testID: string; active: boolean }) {
  const theme = useTheme();
  const router = useRouter();
  return (
    <Pressable
      testID={testID}
      accessibilityRole="link"
      accessibilityState={{ selected: active }}
      onPress={() => router.replace(href as never)}
      style={(state) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        height: 32,
        paddingHorizontal: space(3),
        marginHorizontal: space(2),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: active ? theme.color.gray[10] : (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <Icon name={icon} size="small" intent="secondary" />
      <Text size="small" weight={active ? 'semibold' : 'normal'}>
        {label}
      </Text>
    </Pressable>
  );
}

export function ActivitiesPanel() {
  const theme = useTheme();
  const router = useRouter();
  const pathname = usePathname();
  const small = useScreenSm();
  const { scope, unreadOnly } = useActivitiesFilter();
  const markAll = useMarkAllNotificationsAsRead();

  const chooseScope = (next: ENotificationTab) => {
    setActivitiesScope(next);
    if (leavesForListOnScopeChange(pathname)) router.replace(NOTIFICATIONS_ROUTE as never);
  };
  const moreItems: MenuItem[] = [
    { kind: 'default', key: 'mark-all-read', label: t('notifications:markAllAsRead', 'Mark all as read'), icon: 'message-check', disabled: markAll.isPending, onSelect: () => markAll.mutate() },
  ];
  const section = activitiesSectionOf(pathname);
  const onDrafts = section === 'drafts' || section === 'sent';

  return (
    <View testID="activities-panel" style={{ flex: 1 }}>
      <BorderedHeader>
        <Text weight="semibold" numberOfLines={1} accessibilityRole="header" style={{ flex: 1 }}>
          {t('notifications:pageTitle', 'Activity')}
        </Text>
        <DropdownMenu
          items={moreItems}
          align="end"
          accessibilityLabel={t('notifications:moreOptions', 'More options')}
          trigger={
            <View testID="activities-more" style={{ padding: 4 }}>
              <Icon name="overflow-2" size="small" color={theme.secondary} />
            </View>
          }
        />
      </BorderedHeader>
      {small ? null : (
        <View style={{ paddingTop: space(2), gap: 2 }}>
          <LinkRow testID="activities-all-replies" icon="chat" label={t('notifications:allReplies', 'All replies')} href={ALL_REPLIES_ROUTE} active={section === 'replies' || pathname.startsWith(`${ALL_REPLIES_ROUTE}/`)} />
          <LinkRow testID="activities-drafts-sent" icon="edit-2" label={t('notifications:draftsAndSent', 'Drafts & Sent')} href={getDraftsSentRoute('draft')} active={onDrafts} />
        </View>
      )}
      <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(2), paddingVertical: space(2), gap: 2 }}>
        <View accessibilityRole="tablist" style={{ flexDirection: 'row', gap: 2, flex: 1 }}>
          {ACTIVITY_SCOPES.map((item) => (
            <Chip key={item} testID={`activities-scope-${item}`} label={scopeLabel(item)} selected={item === scope} onPress={() => chooseScope(item)} />
          ))}
        </View>
        <Chip
          testID="activities-unread-toggle"
          role="switch"
          label={t('notifications:tabs.unread', 'Unread')}
          selected={unreadOnly}
          onPress={() => setActivitiesUnreadOnly(!unreadOnly)}
        />
      </View>
      <Caption weight="semibold" style={{ paddingHorizontal: space(4), paddingBottom: space(1) }}>
        {t('notifications:recents', 'Recents')}
      </Caption>
      <ActivitiesList tab={scope} unreadOnly={unreadOnly} />
    </View>
  );
}
