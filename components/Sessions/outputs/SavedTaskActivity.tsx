import React, { useState, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Error as ErrorText, Loader, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Modal } from '@/components/overlays';
import { useAgentOutputHistory, type AgentSession } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import type { ContentItem } from '@/lib/messages';
import { space, useTheme } from '@/lib/theme';

import { outputFileIcon } from './fileIcon';
import { OutputFilePanel } from './OutputFilePanel';
import { savedActivityParts, savedOutputFiles, type SavedOutputFile } from './savedActivity';

// The saved activity of a task, read from its outputs: the steps drawn by the host, the saved files below, and
// "Show more activity" once a hundred are loaded.

export interface SavedTaskActivityProps {
  session: AgentSession;
  /** Draws the activity parts (the host's activity renderer). */
  renderItems: (items: ContentItem[]) => ReactNode;
}

export function SavedTaskActivity({ session, renderItems }: SavedTaskActivityProps) {
  const theme = useTheme();
  const history = useAgentOutputHistory(session);
  const [open, setOpen] = useState<SavedOutputFile | null>(null);
  const completed = session.state === 'completed';
  const parts = savedActivityParts(history.items, completed);
  const files = savedOutputFiles(history.items);
  const waitingForMore = history.hasMore && !history.isFetching && history.items.length >= history.budget;

  return (
    <View testID="saved-task-activity" style={{ gap: space(2) }}>
      {parts.length ? renderItems(parts) : null}
      {history.isPending && history.fetchStatus !== 'idle' ? <Loader size="small" /> : null}
      {files.length ? (
        <View style={{ gap: space(1) }}>
          {files.map((file) => (
            <Pressable
              key={`${file.sequence}:${file.id}`}
              testID={`saved-output-file-${file.name}`}
              accessibilityRole="button"
              onPress={() => setOpen(file)}
              style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), alignSelf: 'flex-start' }}
            >
              <Icon name={outputFileIcon(file.mime)} pixelSize={14} />
              <Text size="xsmall" color={theme.color.blue[60]} numberOfLines={1}>
                {file.name}
              </Text>
            </Pressable>
          ))}
        </View>
      ) : null}
      {history.isError ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <ErrorText size="xsmall">{t('agentSessions.pleaseRetry', 'Please retry.')}</ErrorText>
          <SButton size="xxsmall" variant="outline" label={t('agentSessions.retry', 'Retry')} onPress={history.fetchNextPage} />
        </View>
      ) : waitingForMore ? (
        <Pressable accessibilityRole="button" testID="saved-activity-more" onPress={history.fetchNextPage} style={{ alignSelf: 'flex-start' }}>
          <Caption color={theme.color.blue[60]}>{t('agentSessions.showMoreActivity', 'Show more activity')}</Caption>
        </Pressable>
      ) : null}
      {open && session.workspaceId && session.sessionId ? (
        <Modal isOpen onClose={() => setOpen(null)} accessibilityLabel={open.name} containerStyles={{ width: 720 }}>
          <OutputFilePanel workspaceId={session.workspaceId} sessionId={session.sessionId} sequence={open.sequence} name={open.name} fileId={open.id} onClose={() => setOpen(null)} />
        </Modal>
      ) : null}
    </View>
  );
}
