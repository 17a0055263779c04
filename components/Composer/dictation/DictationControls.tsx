import React from 'react';
import { ActivityIndicator, View } from 'react-native';

import { SButton, Text } from '@/components/kit';
import { Tooltip } from '@/components/overlays';
import { t } from '@/lib/i18n';
import type { AudioDictation } from '@/lib/speech';
import { space, useTheme } from '@/lib/theme';

import { Waveform } from './Waveform';

// The composers' dictation: a microphone button beside send, and while it runs a bar with the live level, cancel
// and done (or "Transcribing…" while the service works).

export function DictationButton({ dictation, disabled }: { dictation: AudioDictation; disabled?: boolean }) {
  if (dictation.isRecordingAudio || dictation.isTranscribing) return null;
  const label = t('chats:speech.dictate', 'Dictate');
  return (
    <Tooltip content={label}>
      <SButton testID="composer-dictate" variant="ghost" size="small" leftIcon="audio-recorder" hideLabel label={label} disabled={disabled} onPress={dictation.handleStartAudioRecording} />
    </Tooltip>
  );
}

export function DictationBar({ dictation }: { dictation: AudioDictation }) {
  const theme = useTheme();
  if (!dictation.isRecordingAudio && !dictation.isTranscribing) return null;
  const cancel = t('chats:speech.cancelRecording', 'Cancel recording');
  const done = t('chats:speech.finishRecording', 'Stop and transcribe');
  return (
    <View
      testID="dictation-bar"
      {...({ dataSet: { state: dictation.isRecordingAudio ? 'recording' : 'transcribing' } } as object)}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(1), minHeight: 32 }}
    >
      {dictation.isRecordingAudio ? (
        <>
          <View style={{ width: 8, height: 8, borderRadius: 4, backgroundColor: theme.color.red[50] }} />
          <Text size="xsmall" intent="secondary">
            {t('chats:speech.recording', 'Recording…')}
          </Text>
          <Waveform stream={dictation.recordingAudioStream} />
        </>
      ) : (
        <View style={{ flex: 1, flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <ActivityIndicator size="small" color={theme.color.gray[50]} />
          <Text size="xsmall" intent="secondary">
            {t('chats:speech.transcribing', 'Transcribing…')}
          </Text>
        </View>
      )}
      <Tooltip content={cancel}>
        <SButton testID="dictation-cancel" variant="ghost" size="small" leftIcon="x" hideLabel label={cancel} onPress={dictation.handleCancelAudioRecording} />
      </Tooltip>
      {dictation.isRecordingAudio ? (
        <Tooltip content={done}>
          <SButton testID="dictation-done" intent="primary" size="small" circle leftIcon="check" hideLabel label={done} onPress={dictation.handleShowTranscript} />
        </Tooltip>
      ) : null}
    </View>
  );
}
