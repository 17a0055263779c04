import { Stack, usePathname } from 'expo-router';
import React from 'react';
import { SafeAreaView } from 'react-native-safe-area-context';

import { OptionalUpdatePopup } from '@/components/ClientVersion/OptionalUpdatePopup';
import { showErrorToast } from '@/components/kit/toastStore';
import { AccountSwitchToast } from '@/components/Layout/AccountSwitchToast';
import { ActiveWorkspaceProvider } from '@/components/Layout/ActiveWorkspace';
import { ProtectedGate } from '@/components/Layout/ProtectedGate';
import { DMRecipientsProvider, RightSidePanelProvider, RoomFiltersProvider } from '@/components/Layout/sessionProviders';
import { UserProfileProvider } from '@/components/Layout/UserProfileProvider';
import { WelcomeToast } from '@/components/Layout/WelcomeToast';
import { LiveSessionHost } from '@/components/Live';
import { LeftSidePanelProvider } from '@/components/navigation/LeftSidePanel';
import { useHeldRouteState } from '@/components/navigation/useHeldRouteState';
import { LAYOUT_CHUNKS, PAGE_CHUNKS } from '@/components/navigation/routeChunks';
import { OverlayHostProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { NetworkStatusPopup } from '@/components/Layout/NetworkStatus';
import { MessageSearchProvider } from '@/components/Search/MessageSearchProvider';
import { DesktopNotificationBridge } from '@/lib/desktop-notifications';
import { ServerFeatureFlagProvider } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity';
import { registerMessagesRealtime } from '@/lib/messages';
import { MembersStateProvider, UserStateProvider, UserStatusProvider } from '@/lib/presence';
import { usePendingNotificationRoute } from '@/lib/notifications';
import { PushNotificationsProvider } from '@/lib/push';
import { NotificationSSEProvider } from '@/lib/notifications-stream';
import { STREAM_HANDLERS } from '@/lib/read-state';
import { RealtimeProvider } from '@/lib/realtime';
import { installRouteChunks } from '@/lib/routes';
import { useScreenSm, useTheme } from '@/lib/theme';

// Domain modules hook into the gateway before the first connection opens.
registerMessagesRealtime();

installRouteChunks(PAGE_CHUNKS, LAYOUT_CHUNKS);

const showAvailabilityError = (message: string) => showErrorToast(t('status.updateAvailabilityFailed', message));

const isSharePage = (path: string) => /^\/s\/[^/]+/.test(path);

function ProtectedProviders({ children }: { children?: React.ReactNode }) {
  const pathname = usePathname();
  const small = useScreenSm();
  const auth = useAuthContext();
  usePendingNotificationRoute();
  return (
    <ActiveWorkspaceProvider>
      <ServerFeatureFlagProvider>
        <UserStateProvider onError={showAvailabilityError}>
          <MembersStateProvider>
            <UserStatusProvider>
              <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
                <RealtimeProvider enabled={!isSharePage(pathname)} reportsConnectivity>
                  <PushNotificationsProvider>
                  <DMRecipientsProvider>
                    <RoomFiltersProvider>
                      <MessageSearchProvider>
                      <SafeAreaView style={{ flex: 1 }} edges={small ? ['top', 'bottom', 'left', 'right'] : ['top', 'left', 'right']}>
                        <LeftSidePanelProvider>
                          <RightSidePanelProvider>
                            <NotificationSSEProvider handlers={STREAM_HANDLERS} accountId={auth.activeAccountId ?? undefined}>
                        <DesktopNotificationBridge />
                        <LiveSessionHost>
                          <UserProfileProvider>{children}</UserProfileProvider>
                        </LiveSessionHost>
                      </NotificationSSEProvider>
                          </RightSidePanelProvider>
                        </LeftSidePanelProvider>
                      </SafeAreaView>
                      </MessageSearchProvider>
                    </RoomFiltersProvider>
                  </DMRecipientsProvider>
                  </PushNotificationsProvider>
                </RealtimeProvider>
              </OverlayHostProvider>
            </UserStatusProvider>
          </MembersStateProvider>
        </UserStateProvider>
      </ServerFeatureFlagProvider>
    </ActiveWorkspaceProvider>
  );
}

export default function ProtectedLayout() {
  const theme = useTheme();
  // While the gate shows its spinner the stack below is not mounted: the address keeps its page meanwhile.
  useHeldRouteState();
  return (
    <ProtectedGate>
      <ProtectedProviders>
        <Stack initialRouteName="(tabs)" screenOptions={{ headerShown: false, animation: 'none', contentStyle: { backgroundColor: theme.panel.body } }}>
          <Stack.Screen name="(tabs)" />
          <Stack.Screen name="join" />
          <Stack.Screen name="profile" />
          <Stack.Screen name="session/[sessionId]" />
          <Stack.Screen name="machines/index" />
          <Stack.Screen name="machines/pair" />
        </Stack>
        {/* Inside the providers: the welcome reads the workspace and draws its confetti in the overlay host. */}
        <WelcomeToast />
      </ProtectedProviders>
      <NetworkStatusPopup />
      <OptionalUpdatePopup />
      <AccountSwitchToast />
    </ProtectedGate>
  );
}
