import { useCallback, useEffect, useRef, useState } from 'react';

import { isMacDesktop } from '@/lib/platform';

import { AUDIO_CHUNK_SIZE, TARGET_CHANNELS, TARGET_SAMPLE_RATE, VIDEO_FRAME_INTERVAL_MS, VIDEO_FRAME_JPEG_QUALITY, type LiveMode } from './constants';
import { frameSize, stripDataUrl } from './frames';
import { encodeCaptureBlock } from './pcm';
import { SpeechDetector } from './speech';
import { liveTexts } from './texts';

export interface MediaCaptureState {
  isCapturing: boolean;
  hasPermission: boolean;
  error: string | null;
  mode: LiveMode;
}

export interface CaptureDevices {
  audioDeviceId?: string | null;
  videoDeviceId?: string | null;
}

interface Running {
  stream: MediaStream;
  extraStreams: MediaStream[];
  context: AudioContext | null;
  source: MediaStreamAudioSourceNode | null;
  processor: ScriptProcessorNode | null;
  frameTimer: ReturnType<typeof setInterval> | null;
}

const mediaDevices = (): MediaDevices | undefined => (typeof navigator === 'undefined' ? undefined : navigator.mediaDevices);

function audioConstraints(deviceId?: string | null): MediaTrackConstraints {
  return {
    sampleRate: TARGET_SAMPLE_RATE,
    channelCount: TARGET_CHANNELS,
    echoCancellation: true,
    noiseSuppression: true,
    ...(deviceId ? { deviceId: { exact: deviceId } } : {}),
  };
}

function stopStream(stream: MediaStream | null | undefined): void {
  stream?.getTracks().forEach((track) => {
    track.onended = null;
    track.stop();
  });
}

export function useMediaCapture(onAudioData: (data: string) => void, onVideoFrame?: (data: string) => void, onSpeechEnd?: () => void) {
  const [state, setState] = useState<MediaCaptureState>({ isCapturing: false, hasPermission: false, error: null, mode: 'audio' });
  const [isMuted, setIsMuted] = useState(false);
  const [isSpeaking, setIsSpeaking] = useState(false);
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const running = useRef<Running | null>(null);
  const starting = useRef(false);
  const muted = useRef(false);
  const detector = useRef(new SpeechDetector());
  const callbacks = useRef({ onAudioData, onVideoFrame, onSpeechEnd });
  useEffect(() => {
    callbacks.current = { onAudioData, onVideoFrame, onSpeechEnd };
  });
  const canvas = useRef<HTMLCanvasElement | null>(null);

  const captureVideoFrame = useCallback((): string | null => {
    const video = videoRef.current;
    if (!video) return null;
    const size = frameSize(video.videoWidth, video.videoHeight);
    if (!size) return null;
    canvas.current ??= document.createElement('canvas');
    const c = canvas.current;
    c.width = size.width;
    c.height = size.height;
    const context = c.getContext('2d');
    if (!context) return null;
    context.drawImage(video, 0, 0, size.width, size.height);
    return stripDataUrl(c.toDataURL('image/jpeg', VIDEO_FRAME_JPEG_QUALITY));
  }, []);

  const stopCapture = useCallback(() => {
    const current = running.current;
    running.current = null;
    if (!current) return;
    if (current.frameTimer !== null) clearInterval(current.frameTimer);
    if (current.processor) current.processor.onaudioprocess = null;
    try {
      current.source?.disconnect();
      current.processor?.disconnect();
    } catch {
      // already disconnected
    }
    void current.context?.close().catch(() => undefined);
    stopStream(current.stream);
    current.extraStreams.forEach(stopStream);
    if (videoRef.current) videoRef.current.srcObject = null;
    detector.current.reset();
    setIsSpeaking(false);
    setState((s) => ({ ...s, isCapturing: false }));
  }, []);

  const startCapture = useCallback(
    async (mode: LiveMode, devices: CaptureDevices = {}) => {
      if (starting.current) return;
      const media = mediaDevices();
      if (!media?.getUserMedia) {
        setState((s) => ({ ...s, error: isMacDesktop() ? liveTexts.captureMacDesktop() : liveTexts.captureUnsupported(), mode }));
        return;
      }
      starting.current = true;
      stopCapture();
      setState((s) => ({ ...s, error: null, mode }));
      const extraStreams: MediaStream[] = [];
      try {
        let stream: MediaStream;
        if (mode === 'screen') {
          if (!media.getDisplayMedia) throw new Error(liveTexts.screenUnsupported());
          stream = await media.getDisplayMedia({ video: { width: { ideal: 1920 }, height: { ideal: 1080 } }, audio: false });
          const mic = await media.getUserMedia({ audio: audioConstraints(devices.audioDeviceId) });
          extraStreams.push(mic);
          mic.getAudioTracks().forEach((track) => stream.addTrack(track));
        } else if (mode === 'video') {
          stream = await media.getUserMedia({
            audio: audioConstraints(devices.audioDeviceId),
            video: {
              width: { ideal: 1280 },
              height: { ideal: 720 },
              ...(devices.videoDeviceId ? { deviceId: { exact: devices.videoDeviceId } } : { facingMode: 'user' }),
            },
          });
        } else {
          stream = await media.getUserMedia({ audio: audioConstraints(devices.audioDeviceId) });
        }
        const current: Running = { stream, extraStreams, context: null, source: null, processor: null, frameTimer: null };
        running.current = current;
        // Any track ending (the user stops sharing, a device goes away) ends the capture.
        stream.getTracks().forEach((track) => {
          track.onended = () => {
            if (running.current === current) stopCapture();
          };
        });
        stream.getAudioTracks().forEach((track) => (track.enabled = !muted.current));

        const Ctor = (window as unknown as { AudioContext?: typeof AudioContext; webkitAudioContext?: typeof AudioContext }).AudioContext ??
          (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
        if (Ctor && stream.getAudioTracks().length > 0) {
          const context = new Ctor();
          const source = context.createMediaStreamSource(new MediaStream(stream.getAudioTracks()));
          const processor = context.createScriptProcessor(AUDIO_CHUNK_SIZE, 1, 1);
          processor.onaudioprocess = (event) => {
            if (muted.current || running.current !== current) return;
            const block = encodeCaptureBlock(event.inputBuffer.getChannelData(0), context.sampleRate);
            const before = detector.current.speaking;
            const step = detector.current.step(block.level, Date.now());
            if (step.speaking !== before) setIsSpeaking(step.speaking);
            callbacks.current.onAudioData(block.data);
            if (step.endOfTurn) callbacks.current.onSpeechEnd?.();
          };
          source.connect(processor);
          processor.connect(context.destination);
          Object.assign(current, { context, source, processor });
        }

        if (mode !== 'audio') {
          if (videoRef.current) {
            videoRef.current.srcObject = stream;
            videoRef.current.muted = true;
            void videoRef.current.play().catch(() => undefined);
          }
          current.frameTimer = setInterval(() => {
            const frame = captureVideoFrame();
            if (frame) callbacks.current.onVideoFrame?.(frame);
          }, VIDEO_FRAME_INTERVAL_MS);
        }
        setState({ isCapturing: true, hasPermission: true, error: null, mode });
      } catch (cause) {
        extraStreams.forEach(stopStream);
        stopCapture();
        const message = cause instanceof Error && cause.message ? cause.message : String(cause);
        setState((s) => ({ ...s, isCapturing: false, error: message, mode }));
      } finally {
        starting.current = false;
      }
    },
    [captureVideoFrame, stopCapture],
  );

  const toggleMute = useCallback(() => {
    const next = !muted.current;
    muted.current = next;
    running.current?.stream.getAudioTracks().forEach((track) => (track.enabled = !next));
    if (next) {
      detector.current.mute();
      setIsSpeaking(false);
    }
    setIsMuted(next);
  }, []);

  useEffect(() => () => stopCapture(), [stopCapture]);

  return { state, videoRef, startCapture, stopCapture, toggleMute, isMuted, isSpeaking, captureVideoFrame };
}
