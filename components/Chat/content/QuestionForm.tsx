import React from 'react';
import { View } from 'react-native';

import { Caption, SButton, Text, TextInput } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import {
  answerPreview,
  areQuestionValuesValid,
  initialQuestionValues,
  isFieldValid,
  normalizeQuestionOptions,
  questionAnswerObject,
  questionFields,
  rememberAnswer,
  useRememberedAnswer,
  type QuestionOption,
  type QuestionValues,
} from '@/lib/message-content';
import type { FormField } from '@/lib/messages';
import { px, sharedTokens, space, useScreenSm, useTheme } from '@/lib/theme';

import { OptionPreview } from './OptionPreview';
import { QuestionFieldView } from './QuestionFields';

// An agent's question in a writable view: a form when it has fields, else its options as buttons and a free
// answer. One answer is in flight at a time; a confirmed one is remembered for the question, so the row drawn again
// later still shows it answered.

/** Resolves true when the answer was accepted; false or a rejection (its message is shown) when not. */
export type AnswerQuestion = (questionId: string | undefined, answer: string) => Promise<boolean | void>;

export interface QuestionChunkLike {
  text: string;
  questionId?: string;
  options?: unknown[];
  fields?: FormField[];
}

export interface QuestionFormProps {
  chunk: QuestionChunkLike;
  onAnswer?: AnswerQuestion;
  /** One field at a time with "Next", and "Custom" on every choice field. */
  stepByStep?: boolean;
}

function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message || t('chats:messageContent.question.notAccepted', 'Answer was not accepted.');
}

export function QuestionForm({ chunk, onAnswer, stepByStep = false }: QuestionFormProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const fields = React.useMemo(() => questionFields(chunk.fields), [chunk.fields]);
  const options = React.useMemo(() => normalizeQuestionOptions(chunk.options), [chunk.options]);
  const remembered = useRememberedAnswer(chunk.questionId);
  const [answered, setAnswered] = React.useState<string | undefined>(undefined);
  const [sending, setSending] = React.useState(false);
  const inFlight = React.useRef(false);
  const [error, setError] = React.useState<string | null>(null);
  const [values, setValues] = React.useState<QuestionValues>(() => initialQuestionValues(fields));
  const [step, setStep] = React.useState(0);
  const [freeText, setFreeText] = React.useState('');
  const [hovered, setHovered] = React.useState<QuestionOption | null>(null);

  const send = React.useCallback(
    async (answer: string) => {
      if (inFlight.current || !onAnswer) return;
      inFlight.current = true;
      setSending(true);
      setError(null);
      try {
        const accepted = await onAnswer(chunk.questionId, answer);
        if (accepted === false) {
          setError(t('chats:messageContent.question.notAccepted', 'Answer was not accepted.'));
          return;
        }
        if (chunk.questionId) rememberAnswer(chunk.questionId, answer);
        setAnswered(answer);
      } catch (caught) {
        setError(errorText(caught));
      } finally {
        inFlight.current = false;
        setSending(false);
      }
    },
    [chunk.questionId, onAnswer],
  );

  const box = {
    gap: space(3),
    padding: space(3),
    borderWidth: 1,
    borderColor: theme.border.subtle,
    borderRadius: px(sharedTokens.borderRadius.medium),
    backgroundColor: theme.panel.card,
  };
  const question = <Markdown content={chunk.text} compact />;
  const done = answered ?? remembered;
  if (done !== undefined) {
    return (
      <View style={box} testID="question-form">
        {question}
        <Text size="small" weight="medium" testID="question-answered">
          {t('chats:messageContent.question.youAnswered', 'You Answered: {{answer}}', { answer: answerPreview(done) })}
        </Text>
      </View>
    );
  }

  const errorLine = error ? (
    <Text size="small" intent="error" testID="question-error">
      {error}
    </Text>
  ) : null;

  if (fields.length === 0) {
    const trimmed = freeText.trim();
    return (
      <View style={box} testID="question-form">
        {question}
        {options.length > 0 ? (
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
            {options.map((option) => (
              <SButton
                key={option.value}
                testID={`question-answer-${option.value}`}
                label={option.label}
                size="small"
                variant="outline"
                disabled={sending}
                onPress={() => void send(option.value)}
              />
            ))}
          </View>
        ) : null}
        <View style={{ flexDirection: 'row', gap: space(2), alignItems: 'center' }}>
          <View style={{ flex: 1 }}>
            <TextInput
              testID="question-free-answer"
              accessibilityLabel={t('chats:messageContent.question.typeYourAnswer', 'Type your answer...')}
              placeholder={t('chats:messageContent.question.typeYourAnswer', 'Type your answer...')}
              value={freeText}
              editable={!sending}
              onChangeText={setFreeText}
              onSubmitEditing={() => trimmed && void send(trimmed)}
            />
          </View>
          <SButton
            testID="question-send"
            label={t('chats:messageContent.question.send', 'Send')}
            size="small"
            intent="primary"
            disabled={!trimmed}
            loading={sending}
            onPress={() => void send(trimmed)}
          />
        </View>
        {errorLine}
      </View>
    );
  }

  const shown = stepByStep ? fields.slice(step, step + 1) : fields;
  const current = fields[step];
  const last = !stepByStep || step >= fields.length - 1;
  const canSubmit = areQuestionValuesValid(fields, values);
  const canGoOn = !stepByStep || !current || isFieldValid(current, values[current.name]);
  const chosenPreview = shown
    .flatMap((field) => {
      const value = values[field.name];
      const chosen = Array.isArray(value) ? value : typeof value === 'string' ? [value] : [];
      return field.options.filter((option) => chosen.includes(option.value));
    })
    .find((option) => option.preview)?.preview;
  const preview = hovered?.preview ?? chosenPreview;

  return (
    <View style={box} testID="question-form">
      {question}
      <View style={{ flexDirection: small ? 'column' : 'row', gap: space(3), alignItems: 'flex-start' }}>
        <View style={small ? { gap: space(3), alignSelf: 'stretch' } : { flex: 1, minWidth: 0, gap: space(3), alignSelf: 'stretch' }}>
          {stepByStep && fields.length > 1 ? (
            <Caption>{t('chats:messageContent.question.stepOf', '{{current}} of {{total}}', { current: step + 1, total: fields.length })}</Caption>
          ) : null}
          {shown.map((field) => (
            <QuestionFieldView
              key={field.name}
              field={field}
              value={values[field.name]}
              allowCustom={stepByStep && (field.kind === 'select' || field.kind === 'radio' || field.kind === 'chips')}
              disabled={sending}
              onHoverOption={setHovered}
              onChange={(value) => setValues((previous) => ({ ...previous, [field.name]: value }))}
            />
          ))}
        </View>
        {preview ? (
          <View style={small ? { alignSelf: 'stretch' } : { flex: 1, minWidth: 0, alignSelf: 'stretch' }}>
            <OptionPreview preview={preview} />
          </View>
        ) : null}
      </View>
      <View style={{ flexDirection: 'row', gap: space(2) }}>
        {last ? (
          <SButton
            testID="question-submit"
            label={t('chats:messageContent.question.submit', 'Submit')}
            size="small"
            intent="primary"
            disabled={!canSubmit}
            loading={sending}
            onPress={() => void send(JSON.stringify(questionAnswerObject(fields, values)))}
          />
        ) : (
          <SButton
            testID="question-next"
            label={t('chats:messageContent.question.next', 'Next')}
            size="small"
            intent="primary"
            disabled={!canGoOn}
            onPress={() => {
              setHovered(null);
              setStep((index) => Math.min(index + 1, fields.length - 1));
            }}
          />
        )}
      </View>
      {errorLine}
    </View>
  );
}
