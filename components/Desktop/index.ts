export { DesktopBridges } from './DesktopBridges';
export { DesktopBrowserHandoffBoundary } from './DesktopBrowserHandoffBoundary';
export { DesktopBrowserLoginPrompt } from './DesktopBrowserLoginPrompt';
