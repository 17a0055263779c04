import { useMutation, useQueryClient } from '@tanstack/react-query';
import React, { useEffect, useRef, type Ref } from 'react';
import { View } from 'react-native';

import { MessageInput, useMessageInputContext, type MessageInputHandle, type MessageInputProps } from '@/components/Composer';
import { Caption, SButton, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { invalidateRoomLists, invalidateRoomMeta, joinChannel, roomDisplayName, useGetRoomMeta } from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

// What stands under the message list: the composer, or in its place why the user cannot write here.

export type ComposerFrameState = 'blocked' | 'join' | 'readOnly' | 'composer';

export interface ComposerFrameInput {
  isWorkspaceBlocked?: boolean;
  /** The room meta's isMember; unknown (still loading) counts as a member so the composer does not flicker. */
  isMember?: boolean;
  writable?: boolean;
}

export function composerFrameState({ isWorkspaceBlocked, isMember, writable = true }: ComposerFrameInput): ComposerFrameState {
  if (isWorkspaceBlocked) return 'blocked';
  if (isMember === false) return 'join';
  if (!writable) return 'readOnly';
  return 'composer';
}

/** The room's default model, when its settings name one. */
export function roomDefaultModel(meta: { channelSettings?: { agentSettings?: { defaultAgent?: unknown } } } | null | undefined): string | undefined {
  const model = meta?.channelSettings?.agentSettings?.defaultAgent;
  return typeof model === 'string' && model !== '' ? model : undefined;
}

type ChatHandlers = Pick<MessageInputProps, 'isConnected' | 'handleSendMessage' | 'handleEditMessage' | 'onSendSettled'>;

export interface ComposerFrameProps extends ChatHandlers {
  roomId: string;
  threadRootId?: string | null;
  isWorkspaceBlocked?: boolean;
  /** False in read-only views and for users who may not post here. */
  writable?: boolean;
  composerRef?: Ref<MessageInputHandle>;
  autoFocus?: boolean;
  onTypingStarted?: () => void;
  onTypingStopped?: () => void;
  /** The empty composer's prompt; "Send a message" when not given. */
  placeholder?: string;
  /** Slots passed on to the composer. */
  renderAccessories?: MessageInputProps['renderAccessories'];
  renderFooter?: MessageInputProps['renderFooter'];
}

function JoinPrompt({ roomId, name, canJoin, workspaceId }: { roomId: string; name: string; canJoin: boolean; workspaceId?: string }) {
  const theme = useTheme();
  const client = useQueryClient();
  const join = useMutation({
    mutationFn: () => joinChannel(roomId),
    onSuccess: () => {
      invalidateRoomMeta(client, roomId);
      if (workspaceId) invalidateRoomLists(client, workspaceId);
    },
  });
  return (
    <View
      testID="composer-join-prompt"
      style={{
        margin: space(4),
        padding: space(4),
        gap: space(3),
        alignItems: 'center',
        borderRadius: px(theme.borderRadius.medium),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: theme.panel.card,
      }}
    >
      <Text center>
        {name ? t('chat.composerFrame.notMemberOf', 'You are not a member of {{name}}.', { name }) : t('chat.composerFrame.notMember', 'You are not a member of this conversation.')}
      </Text>
      {canJoin ? (
        <SButton
          testID="composer-join"
          size="medium"
          intent="primary"
          label={t('chat.composerFrame.join', 'Join')}
          loading={join.isPending}
          onPress={() => join.mutate()}
          style={{ alignSelf: 'center' }}
        />
      ) : (
        <Caption center>{t('chat.composerFrame.askToJoin', 'Ask a member to add you to take part.')}</Caption>
      )}
      {join.isError ? <Caption intent="error">{t('chat.composerFrame.joinFailed', 'Could not join. Please try again.')}</Caption> : null}
    </View>
  );
}

// The room's default model becomes the composer's choice once the room's settings are known, unless the draft or the
// user chose one first; a later change of the setting is taken too, a refetch of the same setting changes nothing.
function useRoomModel(model: string | undefined): void {
  const { setSelectedModel, offerDefaultModel } = useMessageInputContext();
  const applied = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (!model || applied.current === model) return;
    const first = applied.current === undefined;
    applied.current = model;
    if (first) offerDefaultModel(model);
    else setSelectedModel(model);
  }, [model, setSelectedModel, offerDefaultModel]);
}

function Composer(props: ComposerFrameProps & { name: string; model: string | undefined }) {
  useRoomModel(props.model);
  return (
    <MessageInput
      composerRef={props.composerRef}
      roomId={props.roomId}
      roomName={props.name}
      focusThreadRootId={props.threadRootId ?? undefined}
      autoFocus={props.autoFocus}
      isConnected={props.isConnected}
      handleSendMessage={props.handleSendMessage}
      handleEditMessage={props.handleEditMessage}
      onSendSettled={props.onSendSettled}
      onTypingStarted={props.onTypingStarted}
      onTypingStopped={props.onTypingStopped}
      defaultModel={props.model}
      placeholder={props.placeholder ?? t('chat.composer.placeholder', 'Send a message')}
      renderAccessories={props.renderAccessories}
      renderFooter={props.renderFooter}
    />
  );
}

export function ComposerFrame(props: ComposerFrameProps) {
  const { roomId, isWorkspaceBlocked, writable = true } = props;
  const meta = useGetRoomMeta(roomId);
  const state = composerFrameState({ isWorkspaceBlocked, isMember: meta.data?.isMember, writable });
  const name = meta.data ? (roomDisplayName(meta.data) ?? '') : '';
  switch (state) {
    case 'blocked':
      return (
        <View testID="composer-blocked" style={{ padding: space(4), alignItems: 'center' }}>
          <Caption center>{t('chat.composerFrame.blocked', 'You have been blocked from posting in this team.')}</Caption>
        </View>
      );
    case 'join':
      return <JoinPrompt roomId={roomId} name={name} canJoin={meta.data?.canJoin === true} workspaceId={meta.data?.workspaceId} />;
    case 'readOnly':
      return <View testID="composer-read-only" />;
    default:
      return <Composer {...props} name={name} model={roomDefaultModel(meta.data)} />;
  }
}
