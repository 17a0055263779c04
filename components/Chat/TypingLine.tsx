import React, { memo } from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { useTypingUsers } from '@/lib/chat';
import { t } from '@/lib/i18n';
import { space } from '@/lib/theme';

type Translate = (key: string, english: string, options?: Record<string, unknown>) => string;

interface NamedTyper {
  userName?: string;
}

/** What the line says for these typers; "Typing" (never shown) when nobody types. */
export function typingLabel(typers: readonly NamedTyper[], translate: Translate = t): string {
  if (typers.length === 0) return translate('chat.typing.label', 'Typing');
  const nameOf = (typer: NamedTyper) => typer.userName || translate('chat.typing.someone', 'Someone');
  if (typers.length === 1) return translate('chat.typing.one', '{{names}} is typing', { names: nameOf(typers[0]) });
  const names =
    typers.length === 2
      ? translate('chat.typing.two', '{{userName}} and {{userName2}}', { userName: nameOf(typers[0]), userName2: nameOf(typers[1]) })
      : translate('chat.typing.multiple', 'Multiple users');
  return translate('chat.typing.many', '{{names}} are typing', { names });
}

export interface TypingLineProps {
  roomId: string | undefined;
  threadRootId?: string | null;
}

// Under the list: who else is typing in this room or thread. The line keeps its height when empty so the list
// does not jump each time someone starts or stops.
export const TypingLine = memo(function TypingLine({ roomId, threadRootId }: TypingLineProps) {
  const typers = useTypingUsers(roomId, threadRootId);
  const label = typingLabel(typers);
  const hidden = typers.length === 0;
  return (
    <View
      testID="typing-line"
      accessibilityLabel={label}
      accessibilityLiveRegion="polite"
      aria-hidden={hidden}
      style={{ minHeight: 18, paddingHorizontal: space(4), justifyContent: 'center' }}
    >
      {hidden ? null : (
        <Caption numberOfLines={1} testID="typing-line-text">
          {label}
        </Caption>
      )}
    </View>
  );
});
