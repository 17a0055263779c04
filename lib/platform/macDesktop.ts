import { EPlatform, getBrowserOS, isInDesktopShell } from './shell';

/** Height of the strip the macOS window keeps for its traffic lights when the page draws under the title bar. */
export const MACOS_TITLEBAR_HEIGHT = 32;

// The shell's web view reports the real OS in its user agent; unlike `getRunningPlatform`, an unknown OS inside
// the shell does not count as macOS, so the Linux and Windows windows keep their own title bars clear of a strip.
export function isMacDesktop(): boolean {
  return isInDesktopShell() && getBrowserOS() === EPlatform.MacOS;
}
