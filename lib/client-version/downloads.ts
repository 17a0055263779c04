import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';

import { t } from '@/lib/i18n';
import { EPlatform, getBrowserOS, getMobileBrowserOS, isInDesktopShell } from '@/lib/platform';

import type { ClientVersionRecord, DesktopManifest } from './api';
import { desktopDownloadsQuery, mobileClientVersionQuery } from './queries';
import { openThroughSystem } from './useClientVersion';
import { isAllowedWebLink } from './rules';

export interface DesktopDownload {
  platform: 'darwin-universal' | 'windows-x86_64';
  label: string;
  url: string;
}

export function desktopDownloadsOf(manifest: DesktopManifest | undefined): DesktopDownload[] {
  const downloads: DesktopDownload[] = [];
  const mac = manifest?.platforms?.['darwin-universal']?.url;
  if (typeof mac === 'string' && mac) {
    downloads.push({
      platform: 'darwin-universal',
      label: t('components.desktopDownload.macOSUniversal', 'macOS (Universal)'),
      url: mac.replace('.app.tar.gz', '.dmg'),
    });
  }
  const windows = manifest?.platforms?.['windows-x86_64']?.url;
  if (typeof windows === 'string' && windows) {
    downloads.push({ platform: 'windows-x86_64', label: t('components.desktopDownload.windows64', 'Windows (64-bit)'), url: windows });
  }
  return downloads;
}

export function primaryDesktopDownload(downloads: DesktopDownload[], os: EPlatform | undefined): DesktopDownload | undefined {
  if (os === EPlatform.MacOS) {
    const mac = downloads.find((d) => d.platform === 'darwin-universal');
    return mac && { ...mac, label: t('components.desktopDownload.downloadForMacOS', 'Download for macOS') };
  }
  if (os === EPlatform.Windows) {
    const windows = downloads.find((d) => d.platform === 'windows-x86_64');
    return windows && { ...windows, label: t('components.desktopDownload.downloadForWindows', 'Download for Windows') };
  }
  return undefined;
}

export function useDesktopDownloads({ enabled = true }: { enabled?: boolean } = {}) {
  const [inBrowser] = useState(() => !isInDesktopShell());
  const [os] = useState(getBrowserOS);
  const query = useQuery({ ...desktopDownloadsQuery(), enabled: inBrowser && enabled });
  const allDownloads = desktopDownloadsOf(query.data);
  return {
    manifest: query.data,
    isLoading: query.isLoading,
    isError: query.isError,
    error: query.error,
    os,
    allDownloads,
    primaryDownload: primaryDesktopDownload(allDownloads, os),
    showDownloads: inBrowser,
  };
}

export interface AppDownload {
  label: string;
  url: string;
}

function mobileDownloadOf(data: ClientVersionRecord | undefined, os: EPlatform.Ios | EPlatform.Android): AppDownload | null {
  const url = data?.updateLinks?.[os]?.webLink;
  if (!isAllowedWebLink(url)) return null;
  const label = os === EPlatform.Ios ? t('components.appDownload.appStore', 'Download on the App Store') : t('components.appDownload.googlePlay', 'Get it on Google Play');
  return { label, url };
}

export function useAppDownloads() {
  const queryClient = useQueryClient();
  const [inBrowser] = useState(() => !isInDesktopShell());
  const [mobileOS] = useState(getMobileBrowserOS);
  const isMobileBrowser = inBrowser && !!mobileOS;
  const mobile = useQuery({ ...mobileClientVersionQuery(), enabled: isMobileBrowser });
  const desktop = useDesktopDownloads({ enabled: inBrowser && !mobileOS });

  let download: AppDownload | null = null;
  if (isMobileBrowser) download = mobileDownloadOf(mobile.data, mobileOS!);
  else if (inBrowser && desktop.os) download = desktop.primaryDownload ?? desktop.allDownloads[0] ?? null;

  const handleDownload = useCallback(() => {
    if (download) void openThroughSystem(download.url).catch((error) => console.error('Failed to open download link:', error));
  }, [download]);

  const ensureDownload = useCallback(async (): Promise<AppDownload | null> => {
    if (!isMobileBrowser) return download;
    try {
      const data = await queryClient.ensureQueryData(mobileClientVersionQuery());
      return mobileDownloadOf(data, mobileOS!);
    } catch {
      return null;
    }
  }, [download, isMobileBrowser, mobileOS, queryClient]);

  return { download, isLoading: isMobileBrowser ? mobile.isLoading : desktop.isLoading, handleDownload, ensureDownload };
}
