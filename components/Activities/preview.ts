import { MENTION_RE } from '@/lib/markdown';

// A notification's message as a one-line preview: stored mentions become their trigger and label.
export function notificationPreviewText(message: string | null | undefined): string {
  if (!message) return '';
  return message.replace(MENTION_RE, (_m, trigger: string, label: string) => `${trigger}${label}`).replace(/\s+/g, ' ').trim();
}
