import React from 'react';
import { View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { DropdownMenu, Tooltip, openExternalUrl, type MenuItem } from '@/components/overlays';
import { useAppDownloads } from '@/lib/client-version';
import { ENV } from '@/lib/config';
import { t } from '@/lib/i18n';
import { halfSpace } from '@/lib/theme';

/** What the rail's help button offers: support, and in a browser the desktop app for this device when one is published. */
export function useHelpMenuItems(): MenuItem[] {
  const { download, handleDownload } = useAppDownloads();
  const items: MenuItem[] = [
    { kind: 'default', key: 'support', label: t('profile:contactSupport', 'Contact support'), icon: 'help', onSelect: () => void openExternalUrl(ENV.supportUrl) },
  ];
  if (download) {
    items.push({ kind: 'default', key: 'download', label: download.label || t('login.downloadDesktop', 'Download desktop app'), icon: 'download', onSelect: handleDownload });
  }
  return items;
}

export function HelpMenuButton() {
  const items = useHelpMenuItems();
  const label = t('components.navbar.help', 'Help');
  return (
    <Tooltip content={label} position="right">
      <DropdownMenu
        items={items}
        side="right"
        align="end"
        accessibilityLabel={label}
        trigger={
          <View style={{ padding: halfSpace(1) }}>
            <Icon name="help" size="medium" intent="secondary" />
          </View>
        }
      />
    </Tooltip>
  );
}
