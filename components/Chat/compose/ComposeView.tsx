import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useGlobalSearchParams, useRouter } from 'expo-router';
import React, { useCallback, useEffect, useMemo, useRef } from 'react';
import { Pressable, View } from 'react-native';

import { MessageInput, MessageInputContextProvider, type MessageInputHandle } from '@/components/Composer';
import { Text } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { useChatRealtime, type ChatSendRequest } from '@/lib/chat';
import { getDraftScopeKey, getPendingLandingDraftScope, mergeDraftRecord, readDraft, writeDraft } from '@/lib/drafts';
import { t } from '@/lib/i18n';
import { channelChatTarget } from '@/lib/messages';
import {
  ERoomRole,
  ESectionSystemKey,
  RoomQueryKeys,
  markThreadTitlePending,
  putRoomFirstInLists,
  upsertLandingThread,
  type RoomMeta,
} from '@/lib/rooms';
import { ERoomTab, getRoomRoute } from '@/lib/routes';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { composePlaceholder, creationTypeOf, outputRequestedFor, starterHints } from './composeConfig';

// The compose view: a greeting and a composer whose sends start the user's landing thread, a private thread the
// service keeps ready; once a send settles the thread is a thread of its own and opens.

export function ComposeView() {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const queryClient = useQueryClient();
  const params = useGlobalSearchParams<{ creationType?: string; tab?: string }>();
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id;
  const composer = useRef<MessageInputHandle>(null);

  const landing = useQuery({
    queryKey: RoomQueryKeys.landingThread(workspaceId ?? ''),
    queryFn: upsertLandingThread,
    enabled: !!workspaceId,
    staleTime: Infinity,
    refetchOnMount: 'always',
  });
  const landingId = landing.data?.channelId ? String(landing.data.channelId) : landing.data?.id;
  // The chosen creation type lives in the draft record, so that it survives a reload with the text.
  const draftScope = landingId ? getDraftScopeKey(landingId) : getPendingLandingDraftScope('thread');
  const chosen = creationTypeOf(params.creationType);
  useEffect(() => {
    if (chosen && chosen !== 'thread') writeDraft(draftScope, mergeDraftRecord(readDraft(draftScope), { creationType: chosen }));
  }, [chosen, draftScope]);
  const creationType = chosen ?? creationTypeOf(readDraft(draftScope)?.creationType);
  // Until the landing thread is known nothing can be sent.
  const target = useMemo(() => (landingId ? channelChatTarget(landingId) : null), [landingId]);
  const chat = useChatRealtime({ target });
  const { handleSendMessage } = chat;

  const send = useCallback(
    (request: ChatSendRequest) => {
      if (!landingId) return { admitted: false as const, reason: 'no-target' as const };
      const outputRequested = outputRequestedFor(creationType);
      return handleSendMessage(outputRequested ? { ...request, outputRequested } : request);
    },
    [landingId, creationType, handleSendMessage],
  );

  const afterSend = useCallback(
    (result: { admitted: boolean }) => {
      if (!result.admitted || !landingId || !workspaceId) return;
      const scope = getDraftScopeKey(landingId);
      const record = readDraft(scope);
      if (record?.creationType) writeDraft(scope, mergeDraftRecord(record, { creationType: undefined }));
      markThreadTitlePending(landingId, true);
      const metaKey = RoomQueryKeys.meta(landingId);
      const cached = queryClient.getQueryData<RoomMeta>(metaKey);
      const meta: RoomMeta = cached
        ? { ...cached, type: 'LANDING_THREAD' }
        : { id: landingId, workspaceId, type: 'LANDING_THREAD', isThread: true, isDm: false, isMember: true, ownershipLevel: ERoomRole.Owner, systemKey: ESectionSystemKey.PrivateThreads };
      queryClient.setQueryData(metaKey, meta);
      putRoomFirstInLists(queryClient, workspaceId, ['all', 'threads'], {
        id: landingId,
        name: meta.name,
        type: 'THREAD',
        isThread: true,
        isDm: false,
        systemKey: ESectionSystemKey.PrivateThreads,
        originalSystemKey: ESectionSystemKey.PrivateThreads,
        updatedOn: new Date().toISOString(),
      });
      void queryClient.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(workspaceId) });
      const tab = typeof params.tab === 'string' && params.tab ? params.tab : 'threads';
      if (small) router.replace(getRoomRoute(landingId, ERoomTab.Home, { tab, instant: true }) as never);
      else router.push(getRoomRoute(landingId, ERoomTab.Home, { tab }) as never);
    },
    [landingId, workspaceId, queryClient, params.tab, small, router],
  );

  return (
    <MessageInputContextProvider key={landingId ?? 'none'} draftScope={landingId ?? 'landing-thread'} allowRichText>
      <View testID="compose-view" style={{ flex: 1, backgroundColor: theme.panel.main, justifyContent: 'center', padding: space(4) }}>
        <View style={{ width: '100%', maxWidth: 720, alignSelf: 'center', gap: space(5) }}>
          <View style={{ alignItems: 'center', gap: space(1) }}>
            <Text size="xlarge" weight="semibold">
              {t('compose.greeting', 'Hello!')} 👋
            </Text>
            <Text size="large" color={theme.secondary}>
              {t('compose.question', 'How can I help you?')}
            </Text>
          </View>
          <MessageInput
            composerRef={composer}
            autoFocus={!small}
            roomId={landingId ?? ''}
            pendingDraftScope={landingId ? null : getPendingLandingDraftScope('thread')}
            isConnected={chat.isConnected}
            disabled={!landingId}
            isLoading={landing.isLoading}
            placeholder={composePlaceholder(creationType)}
            handleSendMessage={send}
            onSendSettled={afterSend}
          />
          {small ? (
            <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2), justifyContent: 'center' }}>
              {starterHints().map((hint) => (
                <Pressable
                  key={hint.key}
                  accessibilityRole="button"
                  onPress={() => {
                    composer.current?.replaceText(hint.prompt);
                    composer.current?.focus();
                  }}
                  style={{ paddingHorizontal: space(3), paddingVertical: space(2), borderRadius: px(theme.borderRadius.medium), borderWidth: 1, borderColor: theme.border.subtle }}
                >
                  <Text size="small">{hint.label}</Text>
                </Pressable>
              ))}
            </View>
          ) : null}
        </View>
      </View>
    </MessageInputContextProvider>
  );
}
