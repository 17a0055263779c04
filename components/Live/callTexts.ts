import type { LiveConnectionStatus } from '@/lib/live';
import { t } from '@/lib/i18n';

export function statusText(status: LiveConnectionStatus, inLobby: boolean): string {
  if (inLobby && status === 'connected') return t('live.status.lobby', 'Press start when ready');
  switch (status) {
    case 'connecting':
      return t('live.status.connecting', 'Connecting...');
    case 'connected':
      return t('live.status.connected', 'Live');
    case 'error':
      return t('live.status.error', 'Error');
    default:
      return t('live.status.disconnected', 'Disconnected');
  }
}

export interface MicrophoneFacts {
  isMuted: boolean;
  isCapturing: boolean;
  inLobby: boolean;
  isSpeaking: boolean;
}

export function microphoneText({ isMuted, isCapturing, inLobby, isSpeaking }: MicrophoneFacts): string {
  if (isMuted) return t('live.microphone.muted', 'Muted');
  if (!isCapturing) return t('live.microphone.starting', 'Starting microphone...');
  if (inLobby) return t('live.microphone.ready', 'Ready to start');
  return isSpeaking ? t('live.microphone.speaking', 'Speaking') : t('live.microphone.listening', 'Listening');
}
