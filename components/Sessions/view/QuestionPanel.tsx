import React, { useEffect, useState } from 'react';
import { View } from 'react-native';

import { QuestionForm } from '@/components/Chat/content';
import { Caption, SButton, Text } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { hasSessionQuestion, type AgentSessionSnapshot, type SessionAnswer, type WorkSessionControls } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import type { FormField } from '@/lib/messages';
import { formatSessionFormAnswer } from '@/lib/session-messages';
import { px, space, useTheme } from '@/lib/theme';

// The open question or approval of the session, answered through the control channel.

interface QuestionDetails {
  text?: string;
  options?: unknown[];
  fields?: FormField[];
  customMcpApproval?: boolean;
}

const detailsOf = (snapshot: AgentSessionSnapshot): QuestionDetails => {
  const raw = snapshot.question;
  if (typeof raw === 'string') return { text: raw };
  return raw && typeof raw === 'object' ? (raw as QuestionDetails) : {};
};

function useExpired(expiresAt: string | null | undefined): boolean {
  const at = expiresAt ? Date.parse(expiresAt) : NaN;
  // The expiry that has passed; a timer of zero for one already past.
  const [passed, setPassed] = useState<number | null>(null);
  useEffect(() => {
    if (!Number.isFinite(at)) return undefined;
    const timer = setTimeout(() => setPassed(at), Math.max(0, at - Date.now()));
    return () => clearTimeout(timer);
  }, [at]);
  return Number.isFinite(at) && passed === at;
}

export function shouldShowQuestionPanel(snapshot: AgentSessionSnapshot | null | undefined): snapshot is AgentSessionSnapshot {
  return !!snapshot && hasSessionQuestion(snapshot) && snapshot.commands?.answer === true;
}

export function QuestionPanel({ controls }: { controls: WorkSessionControls }) {
  const theme = useTheme();
  const snapshot = controls.snapshot;
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const expired = useExpired(snapshot?.questionExpiresAt);
  if (!shouldShowQuestionPanel(snapshot)) return null;
  const questionId = snapshot.questionId as string;
  const details = detailsOf(snapshot);
  const disabled = submitting || !controls.ready || !!controls.pending;

  const answer = async (value: SessionAnswer) => {
    setSubmitting(true);
    setError(null);
    try {
      await controls.answerQuestion(value);
      return true;
    } catch (e) {
      const message = e instanceof Error && e.message ? e.message : t('chats:workSession.question.failed', 'The answer could not be confirmed.');
      setError(message);
      throw e instanceof Error ? e : new Error(message);
    } finally {
      setSubmitting(false);
    }
  };

  let body: React.ReactNode;
  // The question form draws its own card; the other bodies get the panel's.
  let framed = true;
  if (snapshot.questionKind === 'approval') {
    const connector = details.customMcpApproval === true || snapshot.remote !== true;
    body = (
      <View style={{ gap: space(2) }}>
        {details.text ? <Markdown content={details.text} compact /> : null}
        {expired ? <Text size="small" intent="error">{t('chats:workSession.question.approvalExpired', 'This approval expired. Cancel it and request a new approval.')}</Text> : null}
        <View style={{ flexDirection: 'row', gap: space(2), flexWrap: 'wrap' }}>
          <SButton
            size="small"
            intent="primary"
            label={connector ? t('chats:workSession.question.allowOnce', 'Allow Once') : t('chats:workSession.question.approve', 'Approve')}
            disabled={disabled || expired}
            onPress={() => void answer({ questionId, approved: true }).catch(() => undefined)}
            testID="session-approve"
          />
          <SButton
            size="small"
            variant="outline"
            label={connector ? t('chats:workSession.question.cancel', 'Cancel') : t('chats:workSession.question.deny', 'Deny')}
            disabled={disabled}
            onPress={() => void answer({ questionId, approved: false }).catch(() => undefined)}
            testID="session-deny"
          />
        </View>
      </View>
    );
  } else if (snapshot.questionDetailsStatus !== 'ready') {
    body = (
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
        <Text size="small">{t('chats:workSession.question.detailsUnavailable', 'Question details are unavailable. Retry to load them.')}</Text>
        <SButton size="xsmall" variant="outline" label={t('chats:workSession.retry', 'Retry')} onPress={controls.refresh} />
      </View>
    );
  } else {
    framed = false;
    body = (
      <QuestionForm
        chunk={{ text: details.text ?? '', questionId, options: details.options, fields: details.fields }}
        onAnswer={(id, text) => answer({ questionId: id ?? questionId, text: formatSessionFormAnswer(text, details.fields) })}
      />
    );
  }

  return (
    <View
      testID="session-question-panel"
      style={[
        { gap: space(2), marginBottom: space(2) },
        framed ? { padding: space(3), borderWidth: 1, borderColor: theme.border.subtle, borderRadius: px(theme.borderRadius.large), backgroundColor: theme.panel.card } : null,
      ]}
    >
      {body}
      {submitting ? <Caption>{t('chats:workSession.question.submitting', 'Submitting answer…')}</Caption> : null}
      {error && !submitting ? <Text size="xsmall" intent="error">{error}</Text> : null}
    </View>
  );
}
