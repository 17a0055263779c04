import React, { useRef } from 'react';
import { View, type TextInput as RNTextInput } from 'react-native';

import { DictationBar, DictationButton } from '@/components/Composer';

import { SButton, Text, TextInput } from '@/components/kit';
import { MAX_SESSION_INPUT_LENGTH } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { COMPOSER_TEXTS, type WorkSessionComposer } from '@/lib/session-messages';
import { useAudioDictation } from '@/lib/speech';
import { space, useTheme } from '@/lib/theme';

// The session's own composer: a message to the agent while it works, sent through the control channel.

export function SessionComposer({ composer, autoFocus = false }: { composer: WorkSessionComposer; autoFocus?: boolean }) {
  const theme = useTheme();
  const input = useRef<RNTextInput>(null);
  const dictation = useAudioDictation({ getDraft: () => composer.draft, setDraft: composer.setDraft, focusInput: () => input.current?.focus() });
  const dictating = dictation.isRecordingAudio || dictation.isTranscribing;
  const submit = () => {
    if (!dictating) composer.send();
  };
  const note = composer.unconfirmed.length ? COMPOSER_TEXTS.unconfirmed() : composer.selectionUnavailable && composer.ready ? COMPOSER_TEXTS.selectionUnavailable() : null;
  return (
    <View style={{ gap: space(1), paddingHorizontal: space(4), paddingVertical: space(3), borderTopWidth: 1, borderTopColor: theme.border.subtle }} testID="session-composer">
      {note ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
          <Text size="xsmall" intent={composer.unconfirmed.length ? 'error' : 'secondary'}>
            {note}
          </Text>
          {composer.unconfirmed.length ? (
            <SButton size="xxsmall" variant="outline" label={t('chats:workSession.retry', 'Retry')} disabled={!composer.canRetry} onPress={composer.retry} testID="session-composer-retry" />
          ) : null}
        </View>
      ) : null}
      <DictationBar dictation={dictation} />
      <View style={{ flexDirection: 'row', alignItems: 'flex-end', gap: space(2) }}>
        <View style={{ flex: 1, minWidth: 0 }}>
          <TextInput
            ref={input}
            testID="session-composer-input"
            autoFocus={autoFocus}
            value={composer.draft}
            onChangeText={composer.setDraft}
            placeholder={COMPOSER_TEXTS.placeholder()}
            accessibilityLabel={COMPOSER_TEXTS.placeholder()}
            maxLength={MAX_SESSION_INPUT_LENGTH}
            multiline
            onKeyPress={(event) => {
              const native = event.nativeEvent as unknown as { key?: string; shiftKey?: boolean; isComposing?: boolean };
              if (native.key === 'Enter' && !native.shiftKey && !native.isComposing) {
                (event as unknown as { preventDefault?: () => void }).preventDefault?.();
                submit();
              }
            }}
          />
        </View>
        {dictation.isDictationAvailable ? <DictationButton dictation={dictation} /> : null}
        <SButton
          testID="session-composer-send"
          intent="primary"
          leftIcon="send-filled"
          hideLabel
          label={t('chats:workSession.composer.send', 'Send')}
          disabled={!composer.canSend || dictating}
          onPress={submit}
        />
      </View>
    </View>
  );
}
