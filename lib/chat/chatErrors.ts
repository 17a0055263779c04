import { EErrorCode } from '@/lib/realtime';

import type { ChatToast, Translate } from './eventHandlers';

// The toast of a command's error, by its code; the service's text is shown as it stands, as plain text.

export function errorToast(code: string, text: string, t: Translate, openTasks: () => void): ChatToast {
  if (code === 'rate_limited') {
    return {
      type: 'warning',
      title: t('chats:slowDown', 'Slow down'),
      message: t('chats:maximumMessagesPerMinute', 'Maximum 60 messages per minute. Please wait a moment.'),
    };
  }
  if (code === 'agent_task_limit') {
    return {
      type: 'warning',
      title: t('chats:taskLimitReached', 'Task limit reached'),
      message: text,
      action: { label: t('chats:tasks', 'Tasks'), onPress: openTasks },
    };
  }
  if (code === EErrorCode.InvalidCommand) return { type: 'error', title: t('chats:invalidRequest', 'Invalid request'), message: text };
  return { type: 'error', title: t('chats:failedToSendMessage', 'Failed to send message'), message: text };
}
