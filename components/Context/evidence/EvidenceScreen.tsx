import { useFocusEffect, useRouter } from 'expo-router';
import React, { useCallback, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Body, Bone, Caption, EmptyState, SButton, Text } from '@/components/kit';
import { BorderedHeader } from '@/components/Layout/Header';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { linkMemoryCitations } from '@/lib/markdown';
import {
  EVIDENCE_MESSAGES_REF,
  EVIDENCE_README_REF,
  evidenceMessages,
  evidenceRefFromLink,
  evidenceRefFromParam,
  olderEvidenceCursor,
  refreshContextEvidence,
  useContextEvidencePages,
} from '@/lib/shared-context';
import { useQueryClient } from '@tanstack/react-query';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { EvidenceFailure, evidenceFailureKind } from './EvidenceFailure';
import { EvidenceMessageCard } from './EvidenceMessageCard';

export interface EvidenceScreenProps {
  roomId: string;
  sourceId: string;
  /** The route's ref query as given. */
  refParam?: string | string[];
}

/** /evidence/[roomId]/[sourceId]: what a linked source lets the destination room read, read-only. */
export function EvidenceScreen({ roomId, sourceId, refParam }: EvidenceScreenProps) {
  const theme = useTheme();
  const small = useScreenSm();
  const router = useRouter();
  const queryClient = useQueryClient();
  const ref = evidenceRefFromParam(refParam);
  const title = t('evidence.title', 'Source evidence');

  // Every return to the screen asks the service again; the first focus is the mount's own read.
  const focusedBefore = useRef(false);
  useFocusEffect(
    useCallback(() => {
      if (focusedBefore.current) void refreshContextEvidence(queryClient, roomId, sourceId);
      focusedBefore.current = true;
    }, [queryClient, roomId, sourceId]),
  );

  const switchRef = useCallback((next: string) => router.setParams({ ref: next }), [router]);

  return (
    <View testID="evidence-screen" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <PageTitle name={title} />
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {title}
        </Text>
      </BorderedHeader>
      <ScrollView contentContainerStyle={{ padding: space(small ? 3 : 6), alignItems: 'center' }}>
        <View style={{ width: '100%', maxWidth: px(theme.containerWidth.medium), gap: space(4) }}>
          <Body intent="secondary">
            {t('evidence.intro', 'Read-only evidence available through the destination room. Access is checked every time you open it.')}
          </Body>
          {/* A new ref starts again from its first page. */}
          <EvidenceBody
            key={ref}
            roomId={roomId}
            sourceId={sourceId}
            evidenceRef={ref}
            onSwitchRef={switchRef}
            refButtons={
              <View accessibilityRole="toolbar" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
                <RefButton label={t('evidence.memory', 'Source memory')} selected={ref === EVIDENCE_README_REF} onPress={() => switchRef(EVIDENCE_README_REF)} testID="evidence-ref-readme" />
                <RefButton label={t('evidence.messages', 'Source messages')} selected={ref === EVIDENCE_MESSAGES_REF} onPress={() => switchRef(EVIDENCE_MESSAGES_REF)} testID="evidence-ref-messages" />
              </View>
            }
          />
        </View>
      </ScrollView>
    </View>
  );
}

function RefButton({ label, selected, onPress, testID }: { label: string; selected: boolean; onPress: () => void; testID: string }) {
  return (
    <SButton
      size="small"
      variant={selected ? 'solid' : 'outline'}
      intent={selected ? 'primary' : 'secondary'}
      label={label}
      onPress={selected ? undefined : onPress}
      aria-pressed={selected}
      testID={testID}
    />
  );
}

interface EvidenceBodyProps {
  roomId: string;
  sourceId: string;
  evidenceRef: string;
  onSwitchRef: (ref: string) => void;
  refButtons: React.ReactNode;
}

function EvidenceBody({ roomId, sourceId, evidenceRef, onSwitchRef, refButtons }: EvidenceBodyProps) {
  const [cursors, setCursors] = useState<(string | null)[]>([null]);
  const results = useContextEvidencePages(roomId, sourceId, evidenceRef, cursors);
  const first = results[0];
  const pages = results.map((r) => r.data);
  const last = results[results.length - 1];

  const onLinkPress = useCallback(
    (url: string) => {
      const next = evidenceRefFromLink(url);
      if (!next) return false;
      onSwitchRef(next);
      return true;
    },
    [onSwitchRef],
  );

  if (first.isPending) {
    return (
      <>
        {refButtons}
        <Loading />
      </>
    );
  }
  if (first.isError || !first.data) {
    // Without access the source offers nothing to switch to.
    return (
      <>
        {evidenceFailureKind(first.error) === 'refused' ? null : refButtons}
        <EvidenceFailure error={first.error} onRetry={() => void first.refetch()} onShowMemory={evidenceRef === EVIDENCE_README_REF ? undefined : () => onSwitchRef(EVIDENCE_README_REF)} />
      </>
    );
  }
  const source = first.data.source;
  const from = <Caption testID="evidence-source">{t('evidence.from', 'From {{name}}', { name: source.name })}</Caption>;

  if (first.data.kind === 'document') {
    const markdown = first.data.markdown?.trim() ?? '';
    return (
      <View style={{ gap: space(3) }}>
        {refButtons}
        {markdown ? null : from}
        {markdown ? (
          <View testID="evidence-document">
            <Markdown content={linkMemoryCitations(markdown, t('evidence.messageCitation', 'message'))} onLinkPress={onLinkPress} withoutImages />
          </View>
        ) : (
          <EmptyState icon="memory" title={t('evidence.noMemory', 'Nothing remembered yet')} description={t('evidence.noMemoryText', 'This source has no memory to show so far.')} />
        )}
      </View>
    );
  }

  const messages = evidenceMessages(pages);
  const older = olderEvidenceCursor(cursors, pages);
  const cited = evidenceRef !== EVIDENCE_MESSAGES_REF;
  return (
    <View style={{ gap: space(3) }}>
      {refButtons}
      {from}
      {cited ? <Caption>{t('evidence.citedMessage', 'The message cited in the source memory.')}</Caption> : null}
      {messages.length === 0 ? (
        <EmptyState icon="message-dots-circle" title={t('evidence.noMessages', 'No messages yet')} description={t('evidence.noMessagesText', 'Nothing has been written in this source so far.')} />
      ) : (
        <View testID="evidence-messages" style={{ gap: space(3) }}>
          {messages.map((message) => (
            <EvidenceMessageCard key={message.id} message={message} roomId={roomId} sourceId={sourceId} onLinkPress={onLinkPress} />
          ))}
        </View>
      )}
      {last.isError && results.length > 1 ? (
        <View style={{ gap: space(2) }}>
          <Body intent="error">{t('evidence.olderFailed', 'Couldn’t load older messages.')}</Body>
          <SButton size="small" variant="outline" label={t('evidence.retry', 'Try again')} onPress={() => void last.refetch()} />
        </View>
      ) : null}
      {older || (last.isPending && results.length > 1) ? (
        <SButton
          size="small"
          variant="outline"
          leftIcon="chevron-down"
          label={t('evidence.older', 'Older messages')}
          loading={last.isPending && results.length > 1}
          onPress={() => older && setCursors((list) => [...list, older])}
          testID="evidence-older"
        />
      ) : null}
    </View>
  );
}

function Loading() {
  return (
    <View accessibilityLabel={t('evidence.loading', 'Loading evidence')} testID="evidence-loading" style={{ gap: space(2) }}>
      <Bone width="40%" height={14} />
      <Bone width="100%" height={64} />
      <Bone width="100%" height={64} />
    </View>
  );
}
