import { serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import { ERoomType } from '@/lib/rooms';

// The lower-case name of a kind of room, as it reads inside a sentence ("Leave channel").
export function roomTypeLabel(type: ERoomType | string | null | undefined): string {
  switch (type) {
    case ERoomType.Thread:
      return t('rooms:typeLabel.thread', 'thread');
    case ERoomType.DirectMessage:
      return t('rooms:typeLabel.conversation', 'conversation');
    case ERoomType.Live:
      return t('rooms:typeLabel.live', 'live call');
    default:
      return t('rooms:typeLabel.channel', 'channel');
  }
}

export function roomDeletedText(type: ERoomType | string | null | undefined): string {
  switch (type) {
    case ERoomType.Thread:
      return t('rooms:delete.done.thread', 'Thread deleted');
    case ERoomType.DirectMessage:
      return t('rooms:delete.done.conversation', 'Conversation deleted');
    case ERoomType.Live:
      return t('rooms:delete.done.live', 'Live call deleted');
    default:
      return t('rooms:delete.done.channel', 'Channel deleted');
  }
}

// The service's own words for a refusal; other failures show the caller's fallback.
export function errorMessage(error: unknown): string | undefined {
  return serverRejectionReason(error);
}
