import { useRouter } from 'expo-router';
import React, { useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout/Header';
import { t } from '@/lib/i18n';
import { messagesApi } from '@/lib/messages';
import { useRealtime } from '@/lib/realtime';
import { ERoomMain, ERoomTab, SESSIONS_ROUTE, getRoomRoute } from '@/lib/routes';
import { getWorkSessionDisplayState, workSessionStateLabel } from '@/lib/tasks';
import { space, useScreenSm } from '@/lib/theme';

import { StateBadge } from './StateBadge';
import { workSessionBadge } from './sessionRow';

// The header of a work session screen: back, the title, the ways out to the conversation, and how the session stands.

export interface SessionOrigin {
  channelId?: string | null;
  triggeringMessageId?: string | null;
  threadRootId?: string | null;
}

export interface SessionHeaderProps {
  /** No session: the header reads "Sessions". */
  sessionId?: string | null;
  title?: string | null;
  loading?: boolean;
  state?: string | null;
  needsInput?: boolean | null;
  /** From the snapshot: the message that started the session. */
  origin?: SessionOrigin | null;
  /** A message the session produced, opened in its room. */
  resultMessage?: { channelId: string; messageId: string } | null;
  /** Present when the session runs on a private desktop. */
  onOpenComputer?: (() => void) | null;
  /** Overrides the gateway's own status (tests, previews). */
  connected?: boolean;
  /** The session controls, drawn at the end of the header. */
  actions?: ReactNode;
}

export function sessionHeaderTitle(sessionId: string | null | undefined, title: string | null | undefined, small: boolean): string {
  if (!sessionId) return t('workSessions.header.sessions', 'Sessions');
  const name = title?.trim();
  if (!name) return t('workSessions.header.session', 'Session');
  return small ? name : t('workSessions.header.sessionTitle', 'Session · {{title}}', { title: name });
}

function messageRoute(channelId: string, messageId: string, threadRootId: string | null | undefined): string {
  const reply = !!threadRootId && threadRootId !== messageId;
  return getRoomRoute(channelId, ERoomTab.Home, { messageId, threadRootId: reply ? threadRootId : null, main: reply ? ERoomMain.Replies : ERoomMain.Channel });
}

export function SessionHeader({ sessionId, title, loading, state, needsInput, origin, resultMessage, onOpenComputer, connected, actions }: SessionHeaderProps) {
  const router = useRouter();
  const small = useScreenSm();
  const realtime = useRealtime();
  const online = connected ?? realtime?.isConnected ?? true;
  const [opening, setOpening] = useState(false);
  const canGoBack = router.canGoBack();
  const displayState = getWorkSessionDisplayState({ state, needsInput });
  const badge = workSessionBadge(displayState, !small);

  const back = () => {
    if (canGoBack) router.back();
    else router.replace(SESSIONS_ROUTE as never);
  };

  const goToResult = async () => {
    if (!resultMessage || opening) return;
    setOpening(true);
    try {
      // A result may be a reply: its thread decides which view opens.
      const { message } = await messagesApi.getMessage(resultMessage.channelId, resultMessage.messageId).catch(() => ({ message: undefined }));
      const rootId = (message as { threadRootId?: string | null } | undefined)?.threadRootId;
      router.push(messageRoute(resultMessage.channelId, resultMessage.messageId, rootId) as never);
    } finally {
      setOpening(false);
    }
  };

  let status: ReactNode = null;
  if (!online) status = <Caption testID="session-header-status">{t('workSessions.header.reconnecting', 'Reconnecting… Controls are unavailable.')}</Caption>;
  else if (loading) status = <Caption testID="session-header-status">{t('workSessions.header.loading', 'Loading session…')}</Caption>;
  else if (displayState) {
    status = (
      <View testID="session-header-status">
        <StateBadge icon={badge.icon} intent={badge.intent} label={workSessionStateLabel(displayState)} />
      </View>
    );
  }

  return (
    <BorderedHeader>
      <HeaderLeadingButton
        testID="session-header-back"
        leftIcon="arrow-left"
        hideLabel={small}
        label={canGoBack ? t('workSessions.header.back', 'Back') : t('workSessions.header.backToSessions', 'Back to sessions')}
        onPress={back}
      />
      <View style={{ flex: 1, minWidth: 0, flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
        <Text testID="session-header-title" weight="semibold" numberOfLines={1} style={{ flexShrink: 1 }}>
          {sessionHeaderTitle(sessionId, title, small)}
        </Text>
        {status}
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
        {origin?.channelId && origin.triggeringMessageId ? (
          <SButton
            testID="session-header-original"
            size="small"
            variant="ghost"
            leftIcon="message-circle"
            hideLabel={small}
            label={t('workSessions.header.goToOriginal', 'Go to original message')}
            onPress={() => router.push(messageRoute(origin.channelId as string, origin.triggeringMessageId as string, origin.threadRootId) as never)}
          />
        ) : null}
        {resultMessage ? (
          <SButton testID="session-header-result" size="small" variant="ghost" leftIcon="message-check" hideLabel={small} loading={opening} label={t('workSessions.header.goToMessage', 'Go to message')} onPress={() => void goToResult()} />
        ) : null}
        {onOpenComputer ? <SButton size="small" variant="ghost" leftIcon="screen-share" hideLabel={small} label={t('workSessions.header.openComputer', 'Open computer')} onPress={onOpenComputer} /> : null}
        {actions}
      </View>
    </BorderedHeader>
  );
}
