import React, { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';
import { View } from 'react-native';

import { Caption, SButton, Subtitle, Text } from '@/components/kit';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { createFirstTranscriptGate, useAudioPlayback, useLiveWebSocket, useMediaCapture, useMediaDevices, type LiveMode, type LiveSessionValue } from '@/lib/live';
import { space, useTheme } from '@/lib/theme';

import { microphoneText, statusText } from './callTexts';
import { useCallWindow } from './useCallWindow';
import { RESIZE_EDGES, type ResizeEdge } from './windowGeometry';

const HANDLE = 8;

function edgeStyle(edge: ResizeEdge): CSSProperties {
  const style: CSSProperties = { position: 'absolute', zIndex: 2 };
  const vertical = edge.includes('n') || edge.includes('s');
  const horizontal = edge.includes('e') || edge.includes('w');
  if (edge.includes('n')) style.top = -HANDLE / 2;
  if (edge.includes('s')) style.bottom = -HANDLE / 2;
  if (edge.includes('w')) style.left = -HANDLE / 2;
  if (edge.includes('e')) style.right = -HANDLE / 2;
  if (vertical && !horizontal) Object.assign(style, { left: HANDLE, right: HANDLE, height: HANDLE });
  if (horizontal && !vertical) Object.assign(style, { top: HANDLE, bottom: HANDLE, width: HANDLE });
  if (vertical && horizontal) Object.assign(style, { width: HANDLE * 2, height: HANDLE * 2 });
  style.cursor = `${edge}-resize`;
  return style;
}

/** The call window: capture, the live socket and playback of one room's call. */
export default function LiveConversationScreen({ session }: { session: LiveSessionValue }) {
  const theme = useTheme();
  const roomId = session.roomId;
  const [mode, setMode] = useState<LiveMode>(session.mode);
  const [inLobby, setInLobby] = useState(session.startInLobby);
  const lobby = useRef(session.startInLobby);
  const firstTranscript = useRef(session.onFirstTranscript);
  useEffect(() => {
    lobby.current = inLobby;
    firstTranscript.current = session.onFirstTranscript;
  });

  const devices = useMediaDevices();
  const playback = useAudioPlayback();
  const [firstTranscriptGate] = useState(createFirstTranscriptGate);
  const onUserTranscript = useCallback(
    (text: string) => {
      const first = firstTranscriptGate(roomId, text);
      if (first !== null) firstTranscript.current?.(first);
    },
    [firstTranscriptGate, roomId],
  );
  const socket = useLiveWebSocket(roomId, playback.playAudioChunk, playback.flushBuffer, undefined, playback.clearBuffer, onUserTranscript);
  const { sendAudioChunk, sendVideoFrame, sendEndOfTurn, connect, disconnect } = socket;
  // The lobby keeps the socket open but sends nothing of the caller.
  const { state: captureState, videoRef, isMuted, isSpeaking, toggleMute, startCapture, stopCapture } = useMediaCapture(
    (data) => {
      if (!lobby.current) sendAudioChunk(data);
    },
    (frame) => {
      if (!lobby.current) sendVideoFrame(frame);
    },
    () => {
      if (!lobby.current) sendEndOfTurn();
    },
  );
  const { clearBuffer, stopPlayback } = playback;

  // Capture starts once the devices are known and again when the mode or a device changes; the socket connects
  // after the first start, in the session's mode.
  const connected = useRef(false);
  const initialMode = useRef(session.mode);
  const ready = !devices.isLoading;
  const microphoneId = devices.selectedMicrophoneId;
  const cameraId = devices.selectedCameraId;
  useEffect(() => {
    if (!ready) return;
    let cancelled = false;
    void startCapture(mode, { audioDeviceId: microphoneId, videoDeviceId: mode === 'video' ? cameraId : null }).then(() => {
      if (cancelled || connected.current) return;
      connected.current = true;
      connect(initialMode.current);
    });
    return () => {
      cancelled = true;
    };
  }, [ready, mode, microphoneId, cameraId, startCapture, connect]);

  const switchMode = (next: LiveMode) => {
    clearBuffer();
    setMode(next);
  };

  const { endSession } = session;
  const endCall = useCallback(() => {
    stopCapture();
    stopPlayback();
    disconnect();
    endSession();
  }, [stopCapture, stopPlayback, disconnect, endSession]);

  const { element: windowRef, rect, form, phone, setForm, startMove, startResize } = useCallWindow();
  const status = socket.connectionStatus;
  const error = captureState.error ?? socket.error ?? playback.state.error;
  const minimised = form === 'minimised' && !phone;
  const playbackState = playback.state.isPlaying ? 'playing' : playback.state.isBuffering ? 'buffering' : 'idle';

  const deviceItems = (kind: 'microphone' | 'camera'): MenuItem[] => {
    const list = kind === 'microphone' ? devices.microphones : devices.cameras;
    const selected = kind === 'microphone' ? microphoneId : cameraId;
    const choose = kind === 'microphone' ? devices.setSelectedMicrophoneId : devices.setSelectedCameraId;
    if (list.length === 0) return [{ kind: 'label', key: 'none', label: t('live.devices.none', 'No devices found') }];
    return list.map((device) => ({
      kind: 'checkbox',
      key: device.deviceId,
      label: device.label,
      selected: device.deviceId === selected,
      onSelect: () => choose(device.deviceId),
    }));
  };

  const frame: CSSProperties = {
    position: 'fixed',
    left: rect.x,
    top: rect.y,
    width: rect.width,
    height: rect.height,
    zIndex: 1000,
    display: 'flex',
    flexDirection: 'column',
    background: theme.panel.overlay,
    color: theme.text,
    border: phone || form === 'fullscreen' ? 'none' : `1px solid ${theme.glass.border}`,
    borderRadius: phone || form === 'fullscreen' ? 0 : theme.borderRadius.large,
    boxShadow: theme.shadow.raised,
    boxSizing: 'border-box',
    overflow: 'hidden',
  };

  const videoShown = mode !== 'audio' && !minimised;

  return (
    <div
      ref={windowRef}
      role="dialog"
      aria-label={t('live.window.title', 'Live call')}
      data-live-status={status}
      data-live-lobby={inLobby ? 'true' : 'false'}
      data-live-playback={playbackState}
      data-live-mode={mode}
      style={frame}
    >
      <div
        onPointerDown={(event) => {
          if ((event.target as HTMLElement).closest('button,[role="button"]')) return;
          startMove(event);
        }}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: space(2),
          padding: `${space(2)}px ${space(3)}px`,
          borderBottom: `1px solid ${theme.border.subtle}`,
          cursor: form === 'floating' && !phone ? 'move' : 'default',
          userSelect: 'none',
        }}
      >
        <View style={{ width: space(2), height: space(2), borderRadius: space(1), backgroundColor: status === 'connected' ? theme.indicator : status === 'error' ? theme.error : theme.subtle }} />
        <View style={{ flex: 1, minWidth: 0 }}>
          <Subtitle ellipsis>{t('live.window.title', 'Live call')}</Subtitle>
          <Caption ellipsis accessibilityLiveRegion="polite">
            {statusText(status, inLobby)}
          </Caption>
        </View>
        {phone ? null : (
          <>
            <SButton
              variant="ghost"
              size="xsmall"
              leftIcon="minus"
              hideLabel
              label={minimised ? t('live.window.restore', 'Restore') : t('live.window.minimise', 'Minimise')}
              onPress={() => setForm(minimised ? 'floating' : 'minimised')}
            />
            <SButton
              variant="ghost"
              size="xsmall"
              leftIcon={form === 'fullscreen' ? 'fullscreen-minimize' : 'fullscreen-maximize'}
              hideLabel
              label={form === 'fullscreen' ? t('live.window.exitFullScreen', 'Exit full screen') : t('live.window.fullScreen', 'Full screen')}
              onPress={() => setForm(form === 'fullscreen' ? 'floating' : 'fullscreen')}
            />
          </>
        )}
      </div>

      <div style={{ flex: 1, minHeight: 0, position: 'relative', display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.panel.dock }}>
        <video
          ref={videoRef}
          autoPlay
          muted
          playsInline
          style={{ display: videoShown ? 'block' : 'none', width: '100%', height: '100%', objectFit: 'contain', background: theme.black }}
        />
        {videoShown ? null : (
          <View style={{ alignItems: 'center', gap: space(2), padding: space(4) }}>
            <View
              style={{
                width: minimised ? space(10) : space(10) * 2,
                height: minimised ? space(10) : space(10) * 2,
                borderRadius: space(10),
                backgroundColor: isSpeaking && !inLobby ? theme.primary : theme.color.gray[20],
                opacity: isMuted ? 0.5 : 1,
              }}
            />
            <Text intent="secondary">{microphoneText({ isMuted: isMuted, isCapturing: captureState.isCapturing, inLobby, isSpeaking: isSpeaking })}</Text>
          </View>
        )}
        {error ? (
          <View style={{ position: 'absolute', left: space(3), right: space(3), bottom: space(3), padding: space(2), borderRadius: space(2), backgroundColor: theme.panel.card }}>
            <Text intent="error" accessibilityRole="alert">
              {error}
            </Text>
          </View>
        ) : null}
      </div>

      {minimised ? null : (
        <div style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', justifyContent: 'center', gap: space(2), padding: space(3), borderTop: `1px solid ${theme.border.subtle}` }}>
          <CallToggle
            on={isMuted}
            intent="error"
            icon="audio-recorder-off"
            offIcon="audio-recorder"
            label={isMuted ? t('live.controls.unmute', 'Unmute') : t('live.controls.mute', 'Mute')}
            onPress={toggleMute}
          />
          <DeviceMenu label={t('live.devices.microphone', 'Microphone')} items={deviceItems('microphone')} />
          <CallToggle
            on={mode === 'video'}
            intent="primary"
            icon="video-recorder"
            offIcon="video-recorder-off"
            label={mode === 'video' ? t('live.controls.cameraOff', 'Turn camera off') : t('live.controls.cameraOn', 'Turn camera on')}
            onPress={() => switchMode(mode === 'video' ? 'audio' : 'video')}
          />
          <DeviceMenu label={t('live.devices.camera', 'Camera')} items={deviceItems('camera')} />
          <CallToggle
            on={mode === 'screen'}
            intent="primary"
            icon="screen-share-off"
            offIcon="screen-share"
            label={mode === 'screen' ? t('live.controls.stopSharing', 'Stop sharing') : t('live.controls.shareScreen', 'Share screen')}
            onPress={() => switchMode(mode === 'screen' ? 'audio' : 'screen')}
          />
          {inLobby ? (
            <>
              <SButton variant="outline" size="small" label={t('live.controls.cancel', 'Cancel')} onPress={endCall} />
              <SButton
                variant="solid"
                intent="primary"
                size="small"
                label={t('live.controls.start', 'Start')}
                disabled={status !== 'connected'}
                onPress={() => setInLobby(false)}
              />
            </>
          ) : (
            <SButton variant="solid" intent="error" size="small" leftIcon="x" label={t('live.controls.endCall', 'End call')} onPress={endCall} />
          )}
        </div>
      )}

      {phone || form !== 'floating'
        ? null
        : RESIZE_EDGES.map((edge) => <div key={edge} style={edgeStyle(edge)} onPointerDown={(event) => startResize(edge, event)} />)}
    </div>
  );
}

type ButtonProps = React.ComponentProps<typeof SButton>;

/** A control of the call that is on or off: solid in its intent while on. */
function CallToggle({ on, intent, icon, offIcon, label, onPress }: { on: boolean; intent: ButtonProps['intent']; icon: ButtonProps['leftIcon']; offIcon: ButtonProps['leftIcon']; label: string; onPress: () => void }) {
  return <SButton variant={on ? 'solid' : 'outline'} intent={on ? intent : 'secondary'} size="small" leftIcon={on ? icon : offIcon} label={label} onPress={onPress} />;
}

/** The menu of one kind of device, opened from the small arrow beside its control. */
function DeviceMenu({ label, items }: { label: string; items: MenuItem[] }) {
  return <DropdownMenu accessibilityLabel={label} side="top" items={items} trigger={<SButton variant="ghost" size="small" leftIcon="chevron-up" hideLabel label={label} />} />;
}
