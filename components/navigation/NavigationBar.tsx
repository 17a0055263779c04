import { usePathname, useRouter } from 'expo-router';
import React, { useCallback, useMemo, useState } from 'react';
import { Animated, Pressable, View, type LayoutChangeEvent } from 'react-native';

import { ManageProfilesModal } from '@/components/Accounts/ManageProfilesModal';
import { ActivitiesNavBadge } from '@/components/Activities/NavBadge';
import { Icon } from '@/components/kit/icons';
import { UserAvatar, Small } from '@/components/kit';
import { DropdownMenu, Tooltip, openExternalUrl, type MenuItem } from '@/components/overlays';
import { getAccountAvatarUri, getAccountDisplayName } from '@/lib/accounts';
import { useOtherAccountUnreadCounts, useAuthContext } from '@/lib/identity';
import { resolveAvatarUri } from '@/lib/api';
import { ENV } from '@/lib/config';
import { useEnableLiveChat, useEnableScheduledTasksV2 } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { preloadRouteBundle, SETTINGS_ROUTE } from '@/lib/routes';
import { useTheme, px, space } from '@/lib/theme';

import { DesktopUpdateNavItem } from './DesktopUpdateNavItem';
import { HelpMenuButton } from './HelpMenu';
import { clearProfileMenuRequest, useProfileMenuRequested } from './profileMenuRequest';
import { useHideOnScrollHidden, useBottomNavbarVisibility, HIDE_ON_SCROLL_TIMING } from './hideOnScroll';
import { useLeftSidePanelContext } from './LeftSidePanel';
import { useOptimisticActiveTab } from './tabSwitch';
import {
  BOTTOM_BAR_BORDER_WIDTH,
  BOTTOM_NAV_HEIGHT,
  MORE_ITEM,
  NAV_LOGO_HEIGHT,
  NEW_CONVERSATION_AVAILABLE,
  SIDEBAR_TAB_GAP,
  emitTabReset,
  fitSidebarTabs,
  getVisibleNavbarItems,
  tabSelectTarget,
  type NavbarTabItem,
  type SidebarMeasurements,
} from './tabs';
import { useAccountSwitcher } from './useAccountSwitcher';

// The tab whose icon carries the unread notifications count.
const ACTIVITIES_TAB_KEY = 'n';

function useTabSelect() {
  const router = useRouter();
  const pathname = usePathname();
  const { openSidebar } = useLeftSidePanelContext();
  return useCallback(
    (item: NavbarTabItem) => {
      const { target, inside, navigate } = tabSelectTarget(item, pathname);
      if (inside && item.resetKey) emitTabReset(item.resetKey);
      preloadRouteBundle(target as never).catch(() => undefined);
      openSidebar();
      if (navigate) router.navigate(target as never);
      else router.replace(target as never);
    },
    [openSidebar, pathname, router],
  );
}

function useNavbarLists(small: boolean) {
  const liveChat = useEnableLiveChat();
  const scheduledTasksV2 = useEnableScheduledTasksV2();
  return useMemo(
    () => getVisibleNavbarItems(small, { liveChat, scheduledTasksV2, newConversation: NEW_CONVERSATION_AVAILABLE }),
    [liveChat, scheduledTasksV2, small],
  );
}

function menuOf(items: NavbarTabItem[], select: (i: NavbarTabItem) => void): MenuItem[] {
  return items.map((item) => ({ kind: 'default', key: item.key, label: t(item.titleKey, item.title), icon: item.icon, onSelect: () => select(item) }));
}

function RailItem({ item, active, onPress, onLayout }: { item: NavbarTabItem; active: boolean; onPress?: () => void; onLayout?: (e: LayoutChangeEvent) => void }) {
  const theme = useTheme();
  const label = t(item.titleKey, item.title);
  return (
    <Pressable
      role="tab"
      aria-selected={active}
      accessibilityLabel={label}
      onPress={onPress}
      onLayout={onLayout}
      style={(state) => ({ alignItems: 'center', gap: space(1), width: px(theme.layout.navItemWidth), opacity: active || (state as { hovered?: boolean }).hovered ? 1 : 0.85 })}
    >
      {(state) => {
        const hovered = (state as { hovered?: boolean }).hovered;
        return (
        <>
          <View
            style={{
              width: px(theme.layout.iconBox),
              height: px(theme.layout.iconBox),
              borderRadius: px(theme.borderRadius.smallplus),
              alignItems: 'center',
              justifyContent: 'center',
              backgroundColor: active ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
            }}
          >
            <Icon name={item.icon} size="medium" intent={active ? 'default' : 'secondary'} />
            {item.key === ACTIVITIES_TAB_KEY ? <ActivitiesNavBadge /> : null}
          </View>
          <Small weight={active ? 'semibold' : 'normal'} intent={active ? 'default' : 'secondary'} numberOfLines={1} style={{ fontSize: px(theme.fontSize.xxsmallplus) }}>
            {label}
          </Small>
        </>
        );
      }}
    </Pressable>
  );
}

function ProfileButton({ size = 'xsmallplus', small }: { size?: 'xsmall' | 'xsmallplus'; small?: boolean }) {
  const auth = useAuthContext();
  const router = useRouter();
  const unreadCounts = useOtherAccountUnreadCounts(auth.accounts.filter((a) => a.id !== auth.activeAccountId).map((a) => a.id));
  const [managing, setManaging] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  // A hand-over from the profile page keeps the menu open until the user closes it.
  const requested = useProfileMenuRequested();
  const open = menuOpen || requested;
  const setOpen = (next: boolean) => {
    setMenuOpen(next);
    if (!next) clearProfileMenuRequest();
  };
  const items = useAccountSwitcher({
    onSettings: () => router.push(SETTINGS_ROUTE as never),
    onSupport: () => void openExternalUrl(ENV.supportUrl),
    onManageProfiles: () => setManaging(true),
    unreadCounts,
  });
  const active = auth.accounts.find((a) => a.id === auth.activeAccountId);
  const name = active ? getAccountDisplayName(active) : (auth.user?.name ?? auth.user?.email ?? undefined);
  return (
    <>
      <DropdownMenu
        items={items}
        open={open}
        onOpenChange={setOpen}
        side="right"
        align="end"
        small={small}
        accessibilityLabel={t('components.navbar.profile', 'Profile')}
        trigger={<UserAvatar size={size} name={name} picture={active ? getAccountAvatarUri(active) : resolveAvatarUri(auth.user?.picture)} showAvailability online />}
      />
      <ManageProfilesModal isOpen={managing} onClose={() => setManaging(false)} unreadCounts={unreadCounts} />
    </>
  );
}

export function NavigationSidebar({ activeTab }: { activeTab: string }) {
  const theme = useTheme();
  const lists = useNavbarLists(false);
  const select = useTabSelect();
  const panel = useLeftSidePanelContext();
  const [measurements, setMeasurements] = useState<SidebarMeasurements | null>(null);
  // Written by layout callbacks, read when the rail itself is measured.
  const [heights] = useState<Record<string, number>>(() => ({}));
  const fitted = fitSidebarTabs(lists, measurements);

  const measure = (key: string) => (e: LayoutChangeEvent) => {
    heights[key] = e.nativeEvent.layout.height;
  };
  const onRailLayout = (e: LayoutChangeEvent) => setMeasurements({ available: e.nativeEvent.layout.height, heights: { ...heights } });

  return (
    <View
      role="navigation"
      style={{ width: px(theme.layout.navRailWidth), backgroundColor: theme.panel.dock, borderRightWidth: px(theme.borderWidth.thin), borderRightColor: theme.border.subtle, alignItems: 'center', paddingBottom: space(3) }}
    >
      <Tooltip content={panel.isSidebarClosed ? t('components.navbar.open', 'Open sidebar') : t('components.navbar.close', 'Close sidebar')} position="right">
        <Pressable
          accessibilityRole="button"
          accessibilityLabel={t('components.navbar.toggle', 'Toggle sidebar')}
          onPress={panel.toggleSidebarAndDisableAutoToggle}
          style={{ height: NAV_LOGO_HEIGHT, width: px(theme.layout.navRailWidth), alignItems: 'center', justifyContent: 'center' }}
        >
          <View style={{ width: px(theme.layout.logo), height: px(theme.layout.logo), borderRadius: px(theme.layout.logo) / 2, backgroundColor: theme.color.purple[60], alignItems: 'center', justifyContent: 'center' }}>
            <Icon name="quenmarsh" pixelSize={24} color={theme.white} />
          </View>
        </Pressable>
      </Tooltip>
      <View role="tablist" onLayout={onRailLayout} style={{ flex: 1, alignItems: 'center', gap: SIDEBAR_TAB_GAP, paddingTop: space(2), overflow: 'hidden', alignSelf: 'stretch' }}>
        {fitted.tabs.map((item) => (
          <RailItem key={item.key} item={item} active={activeTab === item.key} onPress={() => select(item)} onLayout={measure(item.key)} />
        ))}
        {fitted.dropdown.length > 0 ? (
          <DropdownMenu items={menuOf(fitted.dropdown, select)} side="right" trigger={<RailItem item={MORE_ITEM} active={fitted.dropdown.some((i) => i.key === activeTab)} onLayout={measure(MORE_ITEM.key)} />} />
        ) : null}
      </View>
      <View style={{ alignItems: 'center', gap: space(4) }}>
        <DesktopUpdateNavItem />
        <HelpMenuButton />
        <ProfileButton />
      </View>
    </View>
  );
}

export function BottomNavigationBar({ activeTab }: { activeTab: string }) {
  const theme = useTheme();
  const lists = useNavbarLists(true);
  const select = useTabSelect();
  const scrollHidden = useHideOnScrollHidden();
  const { hidden: requested } = useBottomNavbarVisibility();
  const { highlighted, handlersFor } = useOptimisticActiveTab(activeTab);
  const [slide] = useState(() => new Animated.Value(0));
  const hidden = scrollHidden || requested;
  React.useEffect(() => {
    Animated.timing(slide, { toValue: hidden ? 1 : 0, duration: HIDE_ON_SCROLL_TIMING.duration, easing: HIDE_ON_SCROLL_TIMING.easing, useNativeDriver: false }).start();
  }, [hidden, slide]);
  const iconBox = px(theme.iconSize.medium) + space(4);

  // Tab items switch tabs (with the optimistic highlight and the curtain); the "more" item only opens its menu.
  const renderTab = (item: NavbarTabItem, selectTab?: (item: NavbarTabItem) => void) => {
    const active = highlighted === item.key;
    const handlers = selectTab ? handlersFor(item, selectTab) : undefined;
    return (
      <Pressable
        key={item.key}
        role="tab"
        aria-selected={active}
        accessibilityLabel={t(item.titleKey, item.title)}
        onPressIn={handlers?.onPressIn}
        onPressOut={handlers?.onPressOut}
        onPress={handlers?.onPress}
        style={{ flex: 1, alignItems: 'center', justifyContent: 'center', gap: space(1) }}
      >
        <View style={{ width: iconBox, height: px(theme.iconSize.xxlarge), borderRadius: px(theme.borderRadius.smallplus), alignItems: 'center', justifyContent: 'center', backgroundColor: active ? theme.color.gray[10] : 'transparent' }}>
          <Icon name={item.icon} size="medium" intent={active ? 'default' : 'secondary'} />
          {item.key === ACTIVITIES_TAB_KEY ? <ActivitiesNavBadge /> : null}
        </View>
        <Small style={{ fontSize: px(theme.fontSize.xxsmallplus) }} weight={active ? 'semibold' : 'normal'} intent={active ? 'default' : 'secondary'}>
          {t(item.titleKey, item.title)}
        </Small>
      </Pressable>
    );
  };

  return (
    <Animated.View
      role="navigation"
      style={{
        height: BOTTOM_NAV_HEIGHT,
        borderTopWidth: BOTTOM_BAR_BORDER_WIDTH,
        borderTopColor: theme.border.subtle,
        backgroundColor: theme.panel.main,
        transform: [{ translateY: slide.interpolate({ inputRange: [0, 1], outputRange: [0, BOTTOM_NAV_HEIGHT] }) }],
        marginBottom: slide.interpolate({ inputRange: [0, 1], outputRange: [0, -BOTTOM_NAV_HEIGHT] }),
      }}
    >
      <View role="tablist" style={{ flex: 1, flexDirection: 'row', alignItems: 'stretch', paddingHorizontal: space(1) }}>
        {lists.tabs.map((item) => renderTab(item, select))}
        <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
          <DropdownMenu items={menuOf(lists.dropdown, select)} side="top" align="end" trigger={renderTab(MORE_ITEM)} />
        </View>
        <View style={{ width: px(theme.layout.navTabWidth), alignItems: 'center', justifyContent: 'center' }}>
          <ProfileButton size="xsmallplus" small />
        </View>
      </View>
    </Animated.View>
  );
}
