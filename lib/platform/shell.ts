import Constants from 'expo-constants';

import { loadDesktopApp } from '@/lib/desktop';

export enum EPlatform {
  Ios = 'ios',
  Android = 'android',
  Web = 'web',
  MacOS = 'macos',
  Windows = 'windows',
}

// Defined, whatever its value: the shell injects the bridge before any of our code runs.
export function isInDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__CORVESSA__ !== undefined;
}

function userAgent(): { ua: string; touch: boolean } | undefined {
  if (typeof navigator === 'undefined' || !navigator.userAgent) return undefined;
  return { ua: navigator.userAgent.toLowerCase(), touch: (navigator.maxTouchPoints ?? 0) > 0 };
}

export function getBrowserOS(): EPlatform.MacOS | EPlatform.Windows | undefined {
  const agent = userAgent();
  if (!agent) return undefined;
  const { ua, touch } = agent;
  if (ua.includes('iphone') || ua.includes('ipad')) return undefined;
  if (ua.includes('macintosh')) return touch ? undefined : EPlatform.MacOS;
  if (ua.includes('win')) return EPlatform.Windows;
  return undefined;
}

export function getMobileBrowserOS(): EPlatform.Ios | EPlatform.Android | undefined {
  const agent = userAgent();
  if (!agent) return undefined;
  const { ua, touch } = agent;
  if (ua.includes('iphone') || ua.includes('ipad') || ua.includes('ipod') || (ua.includes('macintosh') && touch)) {
    return EPlatform.Ios;
  }
  if (ua.includes('android')) return EPlatform.Android;
  return undefined;
}

export function getRunningPlatform(): EPlatform {
  if (!isInDesktopShell()) return EPlatform.Web;
  return getBrowserOS() ?? EPlatform.MacOS;
}

export const isMobile = () => [EPlatform.Ios, EPlatform.Android].includes(getRunningPlatform());
export const isDesktop = () => [EPlatform.MacOS, EPlatform.Windows].includes(getRunningPlatform());
export const isWeb = () => getRunningPlatform() === EPlatform.Web;

export function isMacOS(): boolean {
  const platform = getRunningPlatform();
  return platform === EPlatform.MacOS || (platform === EPlatform.Web && getBrowserOS() === EPlatform.MacOS);
}

export function isTouchDevice(): boolean {
  if (isMobile()) return true;
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
}

function buildVersion(): string {
  return Constants.expoConfig?.version ?? '';
}

export async function getAppVersion(): Promise<string> {
  if (!isInDesktopShell()) return buildVersion();
  try {
    const { getVersion } = await loadDesktopApp();
    return await getVersion();
  } catch {
    return buildVersion();
  }
}

// The page goes away, so the promise never settles.
export function reloadApp(path = '/'): Promise<void> {
  if (typeof window === 'undefined') return Promise.resolve();
  const target = new URL(path, window.location.href).toString();
  if (target === window.location.href) window.location.reload();
  else window.location.replace(target);
  return new Promise<void>(() => {});
}
