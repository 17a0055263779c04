import React from 'react';
import { ScrollView, View } from 'react-native';
import { proxy, useSnapshot } from 'valtio';

import { Body, Text } from '@/components/kit';
import { openUrl } from '@/lib/desktop';
import { t } from '@/lib/i18n';
import { px, sharedTokens, space } from '@/lib/theme';
import { inDesktopShell } from '@/lib/identity';

import Modal from './Modal';
import { isOpenableExternalUrl } from './menuItems';

// Links to content outside the application wait here for the user's confirmation.
const warning = proxy<{ pending: string | null }>({ pending: null });

export function confirmExternalLink(url: string): void {
  warning.pending = url;
}

function dismiss() {
  warning.pending = null;
}

async function leaveFullscreen(): Promise<void> {
  if (typeof document === 'undefined' || !document.fullscreenElement) return;
  try {
    await document.exitFullscreen();
  } catch (error) {
    console.warn('Failed to exit fullscreen for the link warning:', error);
  }
}

/** Opens in the system browser; only http, https and mailto URLs ever leave the page. */
export async function openExternalUrl(url: string): Promise<boolean> {
  if (!isOpenableExternalUrl(url)) return false;
  if (inDesktopShell()) {
    await openUrl(url);
    return true;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
  return true;
}

export function splitUrlForDisplay(url: string): { scheme: string; host: string; rest: string } {
  const match = /^([a-z][a-z0-9+.-]*:(?:\/\/)?)([^/?#]*)(.*)$/i.exec(url);
  if (!match) return { scheme: '', host: '', rest: url };
  return { scheme: match[1], host: match[2], rest: match[3] };
}

export function ExternalLinkWarning() {
  const url = useSnapshot(warning, { sync: true }).pending;
  React.useEffect(() => {
    if (url) void leaveFullscreen();
  }, [url]);
  if (!url) return null;
  const parts = splitUrlForDisplay(url);
  return (
    <Modal isOpen onClose={dismiss} accessibilityLabel={t('components.externalLink.title', 'Open external website?')}>
      <Modal.Header title={t('components.externalLink.title', 'Open external website?')} />
      <Modal.Body>
        <View style={{ gap: space(3) }}>
          <Body intent="secondary">{t('components.externalLink.text', 'This link leads outside Corvessa. Only continue if you trust the destination.')}</Body>
          <ScrollView style={{ maxHeight: px(sharedTokens.layout.scrollPreview) }}>
            <Text selectable style={{ wordBreak: 'break-all' } as never}>
              {parts.scheme}
              <Text weight="semibold">{parts.host}</Text>
              {parts.rest}
            </Text>
          </ScrollView>
        </View>
      </Modal.Body>
      <Modal.Footer
        onCancel={dismiss}
        onConfirm={() => {
          dismiss();
          void openExternalUrl(url);
        }}
        confirmButtonProps={{ label: t('components.externalLink.open', 'Open link'), disabled: !isOpenableExternalUrl(url) }}
      />
    </Modal>
  );
}
