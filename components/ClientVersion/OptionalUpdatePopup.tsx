import { useQuery } from '@tanstack/react-query';
import React, { useState } from 'react';
import { Platform, useWindowDimensions, View, type ViewStyle } from 'react-native';

import KitIcon from '@/components/kit/icons/Icon';
import { SButton, Text } from '@/components/kit';
import { cornerPopupOffset, useNetworkPopupHeight } from '@/components/Layout/NetworkStatus';
import { floatingCardStyle } from '@/components/kit/ToastHost';
import { isVersionBelow, openUpdateLinks, optionalUpdateQuery, useCurrentAppVersion } from '@/lib/client-version';
import { t } from '@/lib/i18n';
import { EPlatform, isInDesktopShell } from '@/lib/platform';
import { UPDATE_POPUP_DISMISSED_VERSION, getSharedItem, setSharedItem } from '@/lib/storage';
import { useScreenSm, px, useTheme } from '@/lib/theme';

export { UPDATE_POPUP_DISMISSED_VERSION };

const KEY = 'components.optionalUpdate';

function readDismissed(): string | undefined {
  try {
    const value = getSharedItem<unknown>(UPDATE_POPUP_DISMISSED_VERSION);
    return typeof value === 'string' ? value : undefined;
  } catch {
    return undefined;
  }
}

/** The newer build for this browser, when one is published and not waved away. */
export function useOptionalUpdate() {
  const [inBrowser] = useState(() => Platform.OS === 'web' && !isInDesktopShell());
  const currentVersion = useCurrentAppVersion();
  const [dismissed, setDismissed] = useState(readDismissed);
  const query = useQuery({ ...optionalUpdateQuery(), enabled: inBrowser });
  const data = inBrowser ? query.data : undefined;
  const latestVersion = data?.latestVersion?.[EPlatform.Web];
  const required = isVersionBelow(currentVersion, data?.minSupportedVersion?.[EPlatform.Web]);
  const available = !required && isVersionBelow(currentVersion, latestVersion) && latestVersion !== dismissed;
  return {
    available,
    latestVersion,
    update: () => openUpdateLinks(data?.updateLinks?.[EPlatform.Web]),
    later: () => {
      if (!latestVersion) return;
      try {
        setSharedItem(UPDATE_POPUP_DISMISSED_VERSION, latestVersion);
      } catch {
        // still hidden for this page
      }
      setDismissed(latestVersion);
    },
  };
}

/** "Update available": top centre on small screens, bottom left beside the rail otherwise (above the network pop-up); browsers only. */
export function OptionalUpdatePopup() {
  const theme = useTheme();
  const small = useScreenSm();
  const { width } = useWindowDimensions();
  const { available, update, later } = useOptionalUpdate();
  const networkPopupHeight = useNetworkPopupHeight();
  if (!available) return null;

  const gap = px(theme.spacing[2]);
  const corner = cornerPopupOffset(theme);
  // As wide as the small container, never wider than the window less a margin each side.
  const boxWidth: ViewStyle =
    Platform.OS === 'web'
      ? { width: px(theme.containerWidth.small), maxWidth: `calc(100vw - ${2 * gap}px)` as unknown as number }
      : { width: Math.max(0, Math.min(px(theme.containerWidth.small), width - 2 * gap)) };
  const frame: ViewStyle = small
    ? { top: gap, left: 0, right: 0, alignItems: 'center' }
    : { bottom: networkPopupHeight > 0 ? corner.bottom + networkPopupHeight + gap : corner.bottom, left: corner.left };

  return (
    <View
      style={[
        { position: Platform.OS === 'web' ? ('fixed' as 'absolute') : 'absolute', zIndex: theme.zIndex.dropdown + 1, pointerEvents: 'box-none' } as ViewStyle,
        frame,
      ]}
    >
      <View
        role="dialog"
        aria-label={t(`${KEY}.title`, 'Update available')}
        testID="optional-update-popup"
        style={[...floatingCardStyle(theme), boxWidth, { alignItems: 'center', paddingHorizontal: px(theme.spacing[4]) }]}
      >
        <KitIcon name="download" size="medium" intent="primary" />
        <Text size="small" weight="semibold" style={{ flex: 1 }} numberOfLines={2}>
          {t(`${KEY}.title`, 'Update available')}
        </Text>
        <SButton size="small" variant="ghost" intent="secondary" label={t(`${KEY}.later`, 'Later')} onPress={later} />
        <SButton size="small" intent="primary" label={t(`${KEY}.update`, 'Update')} onPress={() => void update()} />
      </View>
    </View>
  );
}
