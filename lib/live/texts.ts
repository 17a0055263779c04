import { t } from '@/lib/i18n';

// The call's error texts, read when they are shown so that they follow the language.
export const liveTexts = {
  roomRequired: () => t('live.errors.roomRequired', 'Room ID is required'),
  noActiveTeam: () => t('live.errors.noActiveTeam', 'No active team'),
  socketError: () => t('live.errors.socket', 'WebSocket connection error'),
  connectionLost: () => t('live.errors.connectionLost', 'Connection lost. Please try again.'),
  failedToConnect: () => t('live.errors.failedToConnect', 'Failed to connect'),
  unknownError: () => t('live.errors.unknown', 'Unknown error'),
  captureUnsupported: () => t('live.errors.captureUnsupported', 'Media capture is not supported in this environment'),
  captureMacDesktop: () =>
    t(
      'live.errors.captureMacDesktop',
      'Live conversation requires microphone access which is not yet available in the macOS desktop app. Please use Corvessa in your web browser for full functionality.',
    ),
  screenUnsupported: () => t('live.errors.screenUnsupported', 'Screen sharing is not supported in this environment'),
};
