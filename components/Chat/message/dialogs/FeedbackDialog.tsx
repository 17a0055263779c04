import React, { useRef, useState } from 'react';
import { Pressable, TextInput as RNTextInput, View, useWindowDimensions } from 'react-native';

import { Body, Caption, Error as ErrorText, SButton, Text } from '@/components/kit';
import { showSuccessToast } from '@/components/kit/toastStore';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { MESSAGE_FEEDBACK_ISSUES, useSubmitMessageFeedback, type Message, type MessageFeedbackIssue } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

import { DialogFrame } from './DialogFrame';

export const FEEDBACK_DIALOG_WIDTH = 560;
export const FEEDBACK_DETAILS_MAX_LENGTH = 4000;
const FULL_SCREEN_BELOW_WIDTH = 600;
const FULL_SCREEN_BELOW_HEIGHT = 700;

type Rating = 'good' | 'bad';

const issueLabel = (issue: MessageFeedbackIssue): string => {
  switch (issue) {
    case 'bug':
      return t('chat.messageDialogs.feedback.issue.bug', 'Bug');
    case 'factually_incorrect':
      return t('chat.messageDialogs.feedback.issue.factuallyIncorrect', 'Factually incorrect');
    case 'incomplete_response':
      return t('chat.messageDialogs.feedback.issue.incompleteResponse', 'Incomplete response');
    case 'memory':
      return t('chat.messageDialogs.feedback.issue.memory', 'Issue with memory');
    case 'report':
      return t('chat.messageDialogs.feedback.issue.report', 'Report');
    case 'other':
      return t('chat.messageDialogs.feedback.issue.other', 'Other');
  }
};

function detailsPlaceholder(rating: Rating | null): string {
  if (rating === 'good') return t('chat.messageDialogs.feedback.placeholderGood', 'What was satisfying about this response?');
  if (rating === 'bad') return t('chat.messageDialogs.feedback.placeholderBad', 'What was unsatisfying about this response?');
  return t('chat.messageDialogs.feedback.placeholder', 'Tell us more about this response');
}

export interface FeedbackDialogProps {
  roomId: string;
  message: Message;
  onClose(): void;
}

function IssueSelect({ value, disabled, onChange }: { value: MessageFeedbackIssue | null; disabled: boolean; onChange(issue: MessageFeedbackIssue): void }) {
  const theme = useTheme();
  const [open, setOpen] = useState(false);
  return (
    <View style={{ gap: space(1) }}>
      <Text weight="medium">{t('chat.messageDialogs.feedback.issueLabel', 'Select type of issue')}</Text>
      <Pressable
        testID="feedback-issue-select"
        accessibilityRole="combobox"
        accessibilityState={{ expanded: open, disabled }}
        disabled={disabled}
        onPress={() => setOpen((o) => !o)}
        style={{
          flexDirection: 'row',
          alignItems: 'center',
          justifyContent: 'space-between',
          paddingHorizontal: space(3),
          paddingVertical: space(2),
          borderRadius: px(theme.borderRadius.small),
          borderWidth: px(theme.borderWidth.thin),
          borderColor: theme.color.gray[20],
          opacity: disabled ? 0.6 : 1,
        }}
      >
        <Text intent={value ? 'default' : 'secondary'}>{value ? issueLabel(value) : t('chat.messageDialogs.feedback.issuePlaceholder', 'Choose an issue type...')}</Text>
        <Text intent="secondary">{open ? '▴' : '▾'}</Text>
      </Pressable>
      {open && !disabled ? (
        <View
          role="list"
          style={{ borderRadius: px(theme.borderRadius.small), borderWidth: px(theme.borderWidth.thin), borderColor: theme.color.gray[10], paddingVertical: space(1) }}
        >
          {MESSAGE_FEEDBACK_ISSUES.map((issue) => (
            <Pressable
              key={issue}
              testID={`feedback-issue-${issue}`}
              accessibilityRole="menuitem"
              accessibilityState={{ selected: issue === value }}
              onPress={() => {
                onChange(issue);
                setOpen(false);
              }}
              style={(state) => ({
                paddingHorizontal: space(3),
                paddingVertical: space(2),
                backgroundColor: issue === value ? theme.color.blue[5] : (state as { hovered?: boolean }).hovered ? theme.color.gray[0] : 'transparent',
              })}
            >
              <Text>{issueLabel(issue)}</Text>
            </Pressable>
          ))}
        </View>
      ) : null}
    </View>
  );
}

export function FeedbackDialog({ roomId, message, onClose }: FeedbackDialogProps) {
  const theme = useTheme();
  const { width, height } = useWindowDimensions();
  const fullscreen = width < FULL_SCREEN_BELOW_WIDTH || height < FULL_SCREEN_BELOW_HEIGHT;
  const submit = useSubmitMessageFeedback();
  const [rating, setRating] = useState<Rating | null>(null);
  const [issue, setIssue] = useState<MessageFeedbackIssue | null>(null);
  const [details, setDetails] = useState('');
  const [failed, setFailed] = useState(false);
  // One request per press, however fast the presses come.
  const inFlight = useRef(false);
  const sending = submit.isPending;
  const canSubmit = !sending && (rating === 'good' || (rating === 'bad' && !!issue));

  const send = () => {
    if (!canSubmit || inFlight.current || !rating) return;
    inFlight.current = true;
    setFailed(false);
    submit.mutate(
      { roomId, messageId: message.id, rating, issueType: rating === 'bad' ? (issue ?? undefined) : undefined, details },
      {
        onSuccess: () => {
          showSuccessToast(t('chat.messageDialogs.feedback.thanks', 'Thanks for your feedback'));
          onClose();
        },
        onError: () => setFailed(true),
        onSettled: () => {
          inFlight.current = false;
        },
      },
    );
  };

  const ratingButton = (value: Rating, label: string, icon: 'face-happy' | 'face-sad') => (
    <View style={{ flex: 1 }}>
    <SButton
      testID={`feedback-rating-${value}`}
      accessibilityRole="radio"
      accessibilityState={{ checked: rating === value, disabled: sending }}
      label={label}
      leftIcon={icon}
      variant={rating === value ? 'solid' : 'outline'}
      intent={rating === value ? 'primary' : 'secondary'}
      disabled={sending}
      onPress={() => setRating(value)}
      size="medium"
      block
    />
    </View>
  );

  return (
    <DialogFrame
      testID="feedback-dialog"
      title={t('chat.messageDialogs.feedback.title', 'Share feedback')}
      width={FEEDBACK_DIALOG_WIDTH}
      fullscreen={fullscreen}
      dismissible={!sending}
      onClose={onClose}
      footer={
        <Modal.Footer
          onCancel={onClose}
          cancelButtonProps={{ disabled: sending }}
          onConfirm={send}
          confirmButtonProps={{ label: t('chat.messageDialogs.feedback.submit', 'Submit'), disabled: !canSubmit, loading: sending, testID: 'feedback-submit' }}
        />
      }
    >
      <View style={{ gap: space(4) }}>
        <View role="radiogroup" style={{ flexDirection: 'row', gap: space(2) }}>
          {ratingButton('good', t('chat.messageDialogs.feedback.good', 'Good response'), 'face-happy')}
          {ratingButton('bad', t('chat.messageDialogs.feedback.bad', 'Bad response'), 'face-sad')}
        </View>
        {rating === 'bad' ? <IssueSelect value={issue} disabled={sending} onChange={setIssue} /> : null}
        <View style={{ gap: space(1) }}>
          <Text weight="medium">{t('chat.messageDialogs.feedback.detailsLabel', 'Add details (optional)')}</Text>
          <RNTextInput
            testID="feedback-details"
            accessibilityLabel={t('chat.messageDialogs.feedback.detailsLabel', 'Add details (optional)')}
            placeholder={detailsPlaceholder(rating)}
            placeholderTextColor={theme.color.gray[50]}
            value={details}
            onChangeText={(text) => setDetails(text.slice(0, FEEDBACK_DETAILS_MAX_LENGTH))}
            maxLength={FEEDBACK_DETAILS_MAX_LENGTH}
            multiline
            numberOfLines={4}
            editable={!sending}
            style={
              {
                minHeight: 104,
                paddingHorizontal: space(3),
                paddingVertical: space(2),
                borderRadius: px(theme.borderRadius.small),
                borderWidth: px(theme.borderWidth.thin),
                borderColor: theme.color.gray[20],
                backgroundColor: sending ? theme.color.gray[0] : theme.background,
                color: theme.text,
                fontFamily: theme.fontFamily.normal,
                textAlignVertical: 'top',
                outlineStyle: 'none',
              } as object
            }
          />
          <Caption style={{ alignSelf: 'flex-end' }}>{`${details.length}/${FEEDBACK_DETAILS_MAX_LENGTH}`}</Caption>
        </View>
        <Body intent="secondary" size="xsmall">
          {t('chat.messageDialogs.feedback.note', 'Your feedback and this conversation will be available to the Corvessa team to review and improve responses.')}
        </Body>
        {failed ? <ErrorText testID="feedback-error">{t('chat.messageDialogs.feedback.failed', 'Could not submit feedback. Please try again.')}</ErrorText> : null}
      </View>
    </DialogFrame>
  );
}
