import React, { useState } from 'react';
import { Image, Platform, View } from 'react-native';

import { Body, Caption, Error as ErrorText, Loader, SButton, Text, showErrorToast } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { isHttpUrl, useAgentOutputFile, useAgentOutputPreview } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { downloadUrlToDisk } from './download';
import { outputFileIcon } from './fileIcon';

// A file the agent saved in a session: its header with Download and Close, and the file below. Until a viewer for
// every kind of file exists, images are shown and other files are offered as a link.

export interface OutputFilePanelProps {
  workspaceId: string;
  sessionId: string;
  /** The output that saved the file. */
  sequence: number;
  /** The file's name in that output (the file endpoint names files by it). */
  name: string;
  fileId?: string;
  onClose?: () => void;
}

const DEFAULT_MIME = 'application/octet-stream';

function formatSize(bytes: number | null | undefined): string | null {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return null;
  if (bytes < 1024) return t('agentSessions.file.bytes', '{{size}} B', { size: bytes });
  if (bytes < 1024 * 1024) return t('agentSessions.file.kilobytes', '{{size}} KB', { size: Math.round(bytes / 102.4) / 10 });
  return t('agentSessions.file.megabytes', '{{size}} MB', { size: Math.round(bytes / (1024 * 102.4)) / 10 });
}

export function OutputFilePanel({ workspaceId, sessionId, sequence, name, fileId, onClose }: OutputFilePanelProps) {
  const theme = useTheme();
  const preview = useAgentOutputPreview({ workspaceId, sessionId }, sequence, name);
  const readUrl = useAgentOutputFile({ workspaceId, sessionId });
  const [downloading, setDownloading] = useState(false);
  const reply = preview.data;
  const title = reply?.name || t('agentSessions.file.openSaved', 'Open saved file');
  const mime = reply?.mime || DEFAULT_MIME;
  const url = reply && isHttpUrl(reply.url) ? reply.url : null;
  const size = formatSize(reply?.size);

  const download = () => {
    if (downloading || !reply) return;
    setDownloading(true);
    readUrl(sequence, name)
      .then((fresh) => downloadUrlToDisk(fresh, reply.name || name))
      .catch(() => showErrorToast(t('agentSessions.file.openFailed', 'The saved file could not be opened.')))
      .finally(() => setDownloading(false));
  };

  let body: React.ReactNode;
  if (preview.isPending && preview.fetchStatus !== 'idle') {
    body = <Loader size="small" />;
  } else if (preview.isError && !reply) {
    body = (
      <View style={{ gap: space(2), alignItems: 'flex-start' }}>
        <ErrorText>{preview.error?.message || t('agentSessions.file.openFailed', 'The saved file could not be opened.')}</ErrorText>
        <SButton testID="output-file-retry" size="xsmall" variant="outline" label={t('agentSessions.retry', 'Retry')} onPress={() => void preview.refetch()} />
      </View>
    );
  } else if (reply && !url) {
    body = <ErrorText testID="output-file-refused">{t('agentSessions.file.openFailed', 'The saved file could not be opened.')}</ErrorText>;
  } else if (url) {
    body = (
      <View style={{ gap: space(2) }}>
        {mime.startsWith('image/') ? (
          <Image testID="output-file-image" source={{ uri: url }} accessibilityLabel={title} resizeMode="contain" style={{ width: '100%', height: 360, backgroundColor: theme.color.gray[5] }} />
        ) : null}
        <Caption>{[mime, size].filter(Boolean).join(' · ')}</Caption>
        {Platform.OS === 'web' ? (
          <a data-testid="output-file-link" href={url} target="_blank" rel="noopener noreferrer" download={reply?.name || name} style={{ color: theme.primary, fontSize: 14 }}>
            {t('agentSessions.file.openLink', 'Open {{name}}', { name: reply?.name || name })}
          </a>
        ) : (
          <Body>{reply?.name || name}</Body>
        )}
      </View>
    );
  }

  return (
    <View testID={`output-file-panel-${fileId ?? name}`} style={{ borderWidth: px(theme.borderWidth.thin), borderColor: theme.color.gray[10], borderRadius: px(theme.borderRadius.medium), overflow: 'hidden' }}>
      <View
        style={{
          flexDirection: 'row',
          alignItems: 'center',
          gap: space(2),
          paddingHorizontal: space(3),
          paddingVertical: space(2),
          borderBottomWidth: px(theme.borderWidth.thin),
          borderBottomColor: theme.color.gray[10],
        }}
      >
        <Icon name={outputFileIcon(reply?.mime)} pixelSize={16} />
        <Text weight="medium" numberOfLines={1} style={{ flex: 1, minWidth: 0 }}>
          {title}
        </Text>
        <SButton testID="output-file-download" size="xsmall" variant="outline" leftIcon="download" label={t('agentSessions.file.download', 'Download')} disabled={!reply} loading={downloading} onPress={download} />
        {onClose ? <SButton testID="output-file-close" size="xsmall" variant="ghost" leftIcon="x" label={t('agentSessions.file.close', 'Close')} onPress={onClose} /> : null}
      </View>
      <View style={{ padding: space(3) }}>{body}</View>
    </View>
  );
}
