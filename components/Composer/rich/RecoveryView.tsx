import React, { useState } from 'react';
import { View } from 'react-native';

import { Body, Error as ErrorText, SButton, Text } from '@/components/kit';
import { hasNestedMarkdownLists } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { space, useTheme } from '@/lib/theme';

// Shown instead of the editor when its content may already have been sent, or cannot be edited here.

export type RecoveryReason = 'safety-failure' | 'nested-lists' | 'unsupported-formatting' | 'maybe-sent';

export interface RecoveryState {
  reason: RecoveryReason;
  markdown: string;
}

/** Why a stored draft that can only be edited as source is shown in the recovery view. */
export function sourceDraftRecoveryReason(markdown: string): RecoveryReason {
  return hasNestedMarkdownLists(markdown) ? 'nested-lists' : 'unsupported-formatting';
}

export function recoveryFirstLine(reason: RecoveryReason): string {
  switch (reason) {
    case 'safety-failure':
      return t('chats:richRecoverySafetyFailure', 'Safety failure: exact marker cleanup failed. Copy your content and retry cleanup.');
    case 'nested-lists':
      return t('chats:richRecoveryNestedLists', 'Open this draft on web to edit its nested lists. You can also copy or discard it.');
    case 'unsupported-formatting':
      return t('chats:richRecoveryUnsupportedFormatting', 'This draft uses formatting that requires Markdown editing.');
    default:
      return t('chats:richRecoveryMaybeSent', 'This content may already have been sent. Copy it or discard its recovery marker.');
  }
}

export async function copyText(text: string): Promise<boolean> {
  try {
    if (!navigator?.clipboard?.writeText) return false;
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export function RecoveryView({ state, onDiscard }: { state: RecoveryState; onDiscard(): void }) {
  const theme = useTheme();
  const [copyFailed, setCopyFailed] = useState(false);
  const copy = async () => setCopyFailed(!(await copyText(state.markdown)));
  return (
    <View testID="rich-recovery-view" style={{ gap: space(2), padding: space(3), borderRadius: 8, backgroundColor: theme.color.yellow[5] }}>
      <Body>{recoveryFirstLine(state.reason)}</Body>
      <Text selectable testID="rich-recovery-markdown" style={{ fontFamily: 'monospace', maxHeight: 132, overflow: 'scroll' } as never}>
        {state.markdown}
      </Text>
      <View style={{ flexDirection: 'row', gap: space(2) }}>
        <SButton size="small" leftIcon="copy-2" label={t('chats:copy', 'Copy')} onPress={() => void copy()} />
        <SButton size="small" variant="ghost" intent="error" label={t('chats:discardRecoveryContent', 'Discard recovery content')} onPress={onDiscard} />
      </View>
      {copyFailed ? <ErrorText>{t('chats:couldNotCopyMarkdown', 'Could not copy Markdown. Please try again.')}</ErrorText> : null}
    </View>
  );
}

export function TranscriptFailureView({ transcript, onDismiss }: { transcript: string; onDismiss(): void }) {
  const theme = useTheme();
  const [copyFailed, setCopyFailed] = useState(false);
  const copy = async () => setCopyFailed(!(await copyText(transcript)));
  return (
    <View testID="rich-transcript-failure" style={{ gap: space(2), padding: space(3), borderRadius: 8, backgroundColor: theme.color.yellow[5] }}>
      <Body>{t('chats:transcriptCouldNotBeAdded', 'Your speech was transcribed, but it could not be added. Copy it before leaving this chat.')}</Body>
      <Text selectable>{transcript}</Text>
      <View style={{ flexDirection: 'row', gap: space(2) }}>
        <SButton size="small" leftIcon="copy-2" label={t('chats:copyTranscript', 'Copy transcript')} onPress={() => void copy()} />
        <SButton size="small" variant="ghost" label={t('chats:dismissTranscript', 'Dismiss transcript')} onPress={onDismiss} />
      </View>
      {copyFailed ? <ErrorText>{t('chats:couldNotCopyTranscript', 'Could not copy the transcript. Please try again.')}</ErrorText> : null}
    </View>
  );
}
