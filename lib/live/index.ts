export * from './constants';
export { downsample, rootMeanSquare, floatToPcm16, bytesToBase64, base64ToBytes, decodePcm16Base64, encodeCaptureBlock } from './pcm';
export { SpeechDetector, type SpeechStep } from './speech';
export { PlaybackQueue, type AudioOutput, type PlaybackSnapshot } from './playbackQueue';
export {
  LiveSocketClient,
  liveSocketUrl,
  reconnectDelay,
  type LiveConnectionStatus,
  type LiveSocketDeps,
  type LiveSocketHandlers,
  type LiveSocketLike,
} from './liveSocket';
export { liveTexts } from './texts';
export { frameSize, stripDataUrl } from './frames';
export { describeDevices, pickDevice, type LiveDevice } from './devices';
export { useLiveWebSocket } from './useLiveWebSocket';
export { useMediaCapture, type CaptureDevices, type MediaCaptureState } from './useMediaCapture';
export { useAudioPlayback, clampVolume } from './useAudioPlayback';
export { useMediaDevices } from './useMediaDevices';
export { LiveSessionProvider, useLiveSession, type LiveSessionState, type LiveSessionValue } from './LiveSessionProvider';
export { finishLandingLiveRoom, getLandingLive, getLiveRoomMeta, liveCallName, takeLandingLiveRoom, upsertLandingLive, type LiveRoom } from './api';
export { createFirstTranscriptGate } from './transcripts';
