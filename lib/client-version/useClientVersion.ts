import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';

import { loadDesktopOpener } from '@/lib/desktop';
import { EPlatform, getAppVersion, getRunningPlatform, isInDesktopShell } from '@/lib/platform';

import type { ClientVersionRecord, UpdateLinks } from './api';
import { clientVersionQuery } from './queries';
import { isAllowedDeepLink, isAllowedWebLink, isVersionBelow } from './rules';

// Opened by the system, never inside the web view.
export async function openThroughSystem(url: string): Promise<void> {
  if (isInDesktopShell()) {
    const { openUrl } = await loadDesktopOpener();
    await openUrl(url);
    return;
  }
  if (typeof window === 'undefined' || !window.open(url, '_blank', 'noopener,noreferrer')) {
    throw new Error('The link could not be opened');
  }
}

export async function openUpdateLinks(links: UpdateLinks | undefined): Promise<void> {
  const deepLink = isAllowedDeepLink(links?.deepLink) ? links!.deepLink! : undefined;
  const webLink = isAllowedWebLink(links?.webLink) ? links!.webLink! : undefined;
  if (deepLink) {
    try {
      await openThroughSystem(deepLink);
      return;
    } catch (error) {
      console.error('Failed to open deep link:', deepLink, error);
    }
  }
  if (webLink) {
    try {
      await openThroughSystem(webLink);
    } catch (error) {
      console.error('Failed to open web link:', webLink, error);
    }
  }
}

export function useCurrentAppVersion(): string | undefined {
  const [version, setVersion] = useState<string>();
  useEffect(() => {
    let live = true;
    getAppVersion().then(
      (v) => live && setVersion(v || undefined),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export interface ClientVersionState {
  data: ClientVersionRecord | undefined;
  isLoading: boolean;
  isError: boolean;
  error: unknown;
  currentVersion: string | undefined;
  minSupportedVersion: string | undefined;
  latestVersion: string | undefined;
  updateLinks: UpdateLinks | undefined;
  isUpdateRequired: boolean;
  isOptionalUpdateAvailable: boolean;
  handleUpdate(): Promise<void>;
}

export function useClientVersion(): ClientVersionState {
  const [platform] = useState(getRunningPlatform);
  const currentVersion = useCurrentAppVersion();
  const query = useQuery({ ...clientVersionQuery(), enabled: platform !== EPlatform.Web });
  const data = query.data;
  const minSupportedVersion = data?.minSupportedVersion?.[platform];
  const latestVersion = data?.latestVersion?.[platform];
  const updateLinks = data?.updateLinks?.[platform];
  const isUpdateRequired = isVersionBelow(currentVersion, minSupportedVersion);
  const isOptionalUpdateAvailable = !isUpdateRequired && isVersionBelow(currentVersion, latestVersion);
  const handleUpdate = useCallback(() => openUpdateLinks(updateLinks), [updateLinks]);

  return {
    data,
    isLoading: query.isLoading,
    isError: query.isError,
    error: query.error,
    currentVersion,
    minSupportedVersion,
    latestVersion,
    updateLinks,
    isUpdateRequired,
    isOptionalUpdateAvailable,
    handleUpdate,
  };
}
