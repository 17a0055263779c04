import { usePathname } from 'expo-router';
import React, { useCallback, useMemo, useState } from 'react';
import { StyleSheet, View, type ViewStyle } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { useAppDownloads } from '@/lib/client-version';
import { t } from '@/lib/i18n';
import { openExternalUrl, tryOpenNativeApp, EPlatform, getMobileBrowserOS, isInDesktopShell } from '@/lib/platform';
import { shouldShowSmartBanner } from '@/lib/routes';
import { backend } from '@/lib/storage';
import { halfSpace, px, useTheme } from '@/lib/theme';

export const OPEN_IN_APP_BANNER_ID = 'open-in-app-banner';
export const OPEN_IN_APP_BANNER_DISMISSED_KEY = 'openInAppBanner.dismissedAt';
export const OPEN_IN_APP_BANNER_SNOOZE_MS = 604800000;

export interface OpenInAppBannerInput {
  inDesktopShell: boolean;
  mobileOS: EPlatform | undefined;
  host: string;
  pathname: string;
  /** The stored dismissal time as read, or null when nothing is stored. */
  dismissedAt: string | null;
  now: number;
}

/** The stored dismissal time in milliseconds, or undefined when it is missing or not a plain number. */
export function parseDismissedAt(raw: string | null): number | undefined {
  if (raw === null || !/^\s*\d+(\.\d+)?\s*$/.test(raw)) return undefined;
  const value = Number(raw);
  return Number.isFinite(value) ? value : undefined;
}

export function shouldShowOpenInAppBanner(input: OpenInAppBannerInput): boolean {
  if (input.inDesktopShell || input.mobileOS !== EPlatform.Android) return false;
  if (!shouldShowSmartBanner(input.host, input.pathname)) return false;
  const dismissedAt = parseDismissedAt(input.dismissedAt);
  if (dismissedAt === undefined) return true;
  // A time in the future (a clock set back since) is not a dismissal within the last week.
  const age = input.now - dismissedAt;
  return age < 0 || age >= OPEN_IN_APP_BANNER_SNOOZE_MS;
}

/** The rule for this page at this moment: its host, the stored dismissal and the clock. */
function openInAppBannerVisibleNow(environment: Pick<OpenInAppBannerInput, 'inDesktopShell' | 'mobileOS'>, pathname: string): boolean {
  if (typeof window === 'undefined') return false;
  return shouldShowOpenInAppBanner({
    ...environment,
    host: window.location.hostname,
    pathname,
    dismissedAt: backend.get(OPEN_IN_APP_BANNER_DISMISSED_KEY),
    now: Date.now(),
  });
}

function currentPathWithQuery(pathname: string): string {
  return typeof window === 'undefined' ? pathname : `${window.location.pathname}${window.location.search}`;
}

function Banner({ pathname, onDismiss }: { pathname: string; onDismiss: () => void }) {
  const theme = useTheme();
  const { ensureDownload } = useAppDownloads();

  const open = useCallback(async () => {
    const outcome = await tryOpenNativeApp(currentPathWithQuery(pathname));
    if (outcome === 'opened') return;
    const download = await ensureDownload();
    if (download) await openExternalUrl(download.url, { forceExternal: true });
  }, [ensureDownload, pathname]);

  const bar: ViewStyle = {
    // Fixed to the page, not to the view it is mounted in.
    position: 'fixed' as ViewStyle['position'],
    top: 0,
    left: 0,
    right: 0,
    zIndex: 1000,
    flexDirection: 'row',
    alignItems: 'center',
    justifyContent: 'space-between',
    gap: px(theme.spacing[3]),
    paddingVertical: px(theme.spacing[3]),
    paddingHorizontal: px(theme.spacing[4]),
    backgroundColor: theme.panel.overlay,
    borderBottomWidth: StyleSheet.hairlineWidth,
    borderBottomColor: theme.border.subtle,
  };

  return (
    <View nativeID={OPEN_IN_APP_BANNER_ID} role="region" aria-label={t('openInAppBanner.title', 'Open in Corvessa')} style={bar}>
      <View style={{ flexShrink: 1, gap: halfSpace(0) }}>
        <Text size="small" weight="medium" numberOfLines={1}>
          {t('openInAppBanner.title', 'Open in Corvessa')}
        </Text>
        <Caption numberOfLines={2}>{t('openInAppBanner.subtitle', 'Get the full experience in the app.')}</Caption>
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: px(theme.spacing[2]) }}>
        <SButton size="small" variant="solid" intent="primary" label={t('openInAppBanner.open', 'Open')} onPress={() => void open()} />
        <SButton size="small" variant="ghost" leftIcon="x" accessibilityLabel={t('openInAppBanner.dismiss', 'Dismiss')} onPress={onDismiss} />
      </View>
    </View>
  );
}

/** The bar inviting phone browsers to the app; mounted once in the root body. */
export function OpenInAppBanner() {
  const pathname = usePathname();
  const [dismissed, setDismissed] = useState(false);
  const [environment] = useState(() => ({ inDesktopShell: isInDesktopShell(), mobileOS: getMobileBrowserOS() }));

  // Worked out again on every change of the path.
  const visible = useMemo(() => !dismissed && openInAppBannerVisibleNow(environment, pathname), [dismissed, environment, pathname]);

  const dismiss = useCallback(() => {
    // A full or disabled storage loses the write; the banner goes away for this page either way.
    backend.set(OPEN_IN_APP_BANNER_DISMISSED_KEY, String(Date.now()));
    setDismissed(true);
  }, []);

  return visible ? <Banner pathname={pathname} onDismiss={dismiss} /> : null;
}
