import React from 'react';
import { Pressable } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { Body } from '@/components/kit';
import { useAppDownloads } from '@/lib/client-version';
import { t } from '@/lib/i18n';
import { useTheme, halfSpace, space } from '@/lib/theme';

const downloadLabel = (label: string | undefined) => label || t('login.downloadDesktop', 'Download desktop app');

/**
 * The visitor's app download as a landing-page button. Nothing is drawn while no download fits the device
 * (an unknown desktop system, or a phone whose store link is not known): a button must lead somewhere.
 */
export function LandingDownloadButton({ tone = 'primary' }: { tone?: 'primary' | 'quiet' }) {
  const { download, handleDownload } = useAppDownloads();
  if (!download) return null;
  return (
    <a
      className={`cvr-login-button cvr-login-button--${tone}`}
      href={download.url}
      onClick={(event) => {
        event.preventDefault();
        handleDownload();
      }}
    >
      <Icon name="download" size="small" color="currentColor" />
      <span>{downloadLabel(download.label)}</span>
    </a>
  );
}

/** The same download as a quiet text link, for screens built from the kit (the verification gate). */
export function AppDownloadLink() {
  const theme = useTheme();
  const { download, handleDownload } = useAppDownloads();
  if (!download) return null;
  return (
    <Pressable
      accessibilityRole="link"
      onPress={handleDownload}
      style={{ flexDirection: 'row', alignItems: 'center', gap: halfSpace(1), alignSelf: 'center', marginTop: space(4) }}
    >
      <Icon name="download" size="small" color={theme.secondary} />
      <Body intent="secondary">{downloadLabel(download.label)}</Body>
    </Pressable>
  );
}
