import { autoUpdate, flip, offset, shift, useFloating } from '@floating-ui/react';
import React, { useState } from 'react';
import { ActivityIndicator, Pressable, View, type ViewStyle } from 'react-native';

import { Body, SButton, Text, showErrorToast } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Portal, Tooltip, useOverlayHostName } from '@/components/overlays';
import { useDesktopUpdate, type DesktopUpdateState } from '@/lib/desktop-flows';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// Dismissing the callout holds for the life of the page, so a sidebar mounted again does not bring it back.
let calloutDismissed = false;

export function resetDesktopUpdateCalloutForTests(): void {
  calloutDismissed = false;
}

export function desktopUpdateLabel(state: DesktopUpdateState): string {
  if (state.status === 'installing') {
    if (state.percent === undefined || state.percent >= 100) return t('components.desktopUpdate.installing', 'Installing update…');
    return t('components.desktopUpdate.downloading', 'Downloading update… {{percent}}%', { percent: state.percent });
  }
  return t('components.desktopUpdate.available', 'Update to version {{version}} and restart', {
    version: state.status === 'available' ? state.version : '',
  });
}

function Callout({ anchor, version, onUpdate, onClose }: { anchor: Element | null; version: string; onUpdate: () => void; onClose: () => void }) {
  const theme = useTheme();
  const hostName = useOverlayHostName();
  const { refs, floatingStyles } = useFloating({
    placement: 'right-end',
    strategy: 'fixed',
    elements: { reference: anchor },
    // Clear of the rail the item sits centred in, with the usual gap beyond its edge.
    middleware: [offset((px(theme.layout.navRailWidth) - px(theme.layout.iconBox)) / 2 + space(2)), flip(), shift({ padding: space(2) })],
    whileElementsMounted: autoUpdate,
  });
  const closeLabel = t('components.toast.close', 'Close');
  // floating-ui's setter is stable; handing it over as is keeps the ref the same between renders.
  const { setFloating } = refs;
  return (
    <Portal hostName={hostName}>
      <View
        ref={setFloating as never}
        testID="desktop-update-callout"
        role="alert"
        style={[
          floatingStyles as ViewStyle,
          {
            zIndex: theme.zIndex.tooltip,
            width: px(theme.containerWidth.xsmall),
            backgroundColor: theme.background,
            borderRadius: px(theme.borderRadius.medium),
            borderWidth: px(theme.borderWidth.thin),
            borderColor: theme.border.subtle,
            padding: space(4),
            gap: space(2),
            boxShadow: theme.boxShadow.tooltip,
          } as ViewStyle,
        ]}
      >
        <View style={{ flexDirection: 'row', alignItems: 'flex-start', gap: space(2) }}>
          <Icon name="update" size="medium" intent="primary" />
          <View style={{ flex: 1, gap: space(1) }}>
            <Text weight="semibold">{t('components.updateAvailablePopUp.updateAvailable', 'Update available')}</Text>
            <Body intent="secondary">{t('components.desktopUpdate.ready', 'Version {{version}} is ready to install.', { version })}</Body>
          </View>
          <Pressable accessibilityRole="button" accessibilityLabel={closeLabel} onPress={onClose} hitSlop={space(1)}>
            <Icon name="x" size="small" intent="secondary" />
          </Pressable>
        </View>
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end' }}>
          <SButton size="xsmall" variant="solid" intent="primary" label={t('components.updateAvailablePopUp.update', 'Update')} onPress={onUpdate} />
        </View>
      </View>
    </Portal>
  );
}

/** The sidebar's update item: shown while an update is available or installing. */
export function DesktopUpdateNavItem() {
  const theme = useTheme();
  const { state, install } = useDesktopUpdate();
  const [dismissed, setDismissed] = useState(calloutDismissed);
  const [anchor, setAnchor] = useState<Element | null>(null);
  if (state.status === 'none') return null;

  const installing = state.status === 'installing';
  const label = desktopUpdateLabel(state);
  const dismiss = () => {
    calloutDismissed = true;
    setDismissed(true);
  };
  const start = () => {
    dismiss();
    install().catch((error: unknown) => {
      console.error('Desktop update failed:', error);
      showErrorToast(t('components.desktopUpdate.failed', "Couldn't install the update. Try again later."));
    });
  };
  const dotSize = px(theme.iconSize.xxsmall);
  const showCallout = state.status === 'available' && !dismissed;

  const item = (
    <Pressable
      // The setter itself, so the ref stays the same between renders.
      ref={setAnchor as never}
      testID="desktop-update-button"
      accessibilityRole="button"
      accessibilityLabel={label}
      accessibilityState={{ busy: installing, disabled: installing }}
      aria-busy={installing}
      disabled={installing}
      onPress={start}
      style={(pressState) => ({
        width: px(theme.layout.iconBox),
        height: px(theme.layout.iconBox),
        borderRadius: px(theme.borderRadius.smallplus),
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: (pressState as { hovered?: boolean }).hovered && !installing ? theme.color.gray[5] : 'transparent',
        cursor: installing ? 'default' : 'pointer',
      } as ViewStyle)}
    >
      {installing ? (
        <ActivityIndicator size={px(theme.iconSize.medium)} color={theme.primary} />
      ) : (
        <View>
          <Icon name="update" size="medium" intent="primary" />
          <View
            testID="desktop-update-dot"
            style={{
              position: 'absolute',
              top: -dotSize / 4,
              right: -dotSize / 4,
              width: dotSize,
              height: dotSize,
              borderRadius: dotSize / 2,
              backgroundColor: theme.primary,
              borderWidth: px(theme.borderWidth.thin),
              borderColor: theme.panel.dock,
            }}
          />
        </View>
      )}
    </Pressable>
  );

  return (
    <>
      {showCallout ? (
        item
      ) : (
        <Tooltip content={label} position="right">
          {item}
        </Tooltip>
      )}
      {showCallout ? <Callout anchor={anchor} version={state.version} onUpdate={start} onClose={dismiss} /> : null}
    </>
  );
}
