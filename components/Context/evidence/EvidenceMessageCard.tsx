import React, { useState } from 'react';
import { View } from 'react-native';

import { Caption, CorvessaAvatar, SButton, showErrorToast, Text, UserAvatar } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { downloadApiFile } from '@/lib/api';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { contextEvidenceFileUrl, type ContextEvidenceAttachment, type ContextEvidenceMessage } from '@/lib/shared-context';
import { px, space, useTheme } from '@/lib/theme';

interface EvidenceMessageCardProps {
  message: ContextEvidenceMessage;
  roomId: string;
  sourceId: string;
  onLinkPress: (url: string) => boolean;
}

/** One source message: who wrote it and when (local time), its text and a download per attachment. */
export function EvidenceMessageCard({ message, roomId, sourceId, onLinkPress }: EvidenceMessageCardProps) {
  const theme = useTheme();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const agent = message.author.role === 'assistant';
  return (
    <View
      testID={`evidence-message-${message.id}`}
      style={{ gap: space(2), padding: space(3), borderRadius: px(theme.borderRadius.large), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.background }}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        {agent ? <CorvessaAvatar size="xsmall" /> : <UserAvatar name={message.author.name} size="xsmall" />}
        <Text weight="semibold" numberOfLines={1} style={{ flexShrink: 1 }}>
          {agent ? 'Corvessa' : message.author.name || t('evidence.someone', 'Someone')}
        </Text>
        <Caption testID="evidence-time">{formatTimestampToDateAndTime(message.createdAt)}</Caption>
      </View>
      {message.text ? <Markdown content={message.text} onLinkPress={onLinkPress} withoutImages /> : null}
      {message.attachments.length ? (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
          {message.attachments.map((attachment) => (
            <DownloadButton key={attachment.path} attachment={attachment} url={contextEvidenceFileUrl(roomId, sourceId, attachment.path)} />
          ))}
        </View>
      ) : null}
    </View>
  );
}

function DownloadButton({ attachment, url }: { attachment: ContextEvidenceAttachment; url: string | undefined }) {
  const [busy, setBusy] = useState(false);
  const download = async () => {
    if (!url || busy) return;
    setBusy(true);
    try {
      await downloadApiFile(url, attachment.fileName);
    } catch (error) {
      showErrorToast(t('evidence.downloadFailed', 'Download failed'), error instanceof Error ? error.message : undefined);
    } finally {
      setBusy(false);
    }
  };
  return (
    <SButton
      size="small"
      variant="outline"
      leftIcon="download"
      label={attachment.fileName}
      accessibilityLabel={t('evidence.download', 'Download {{name}}', { name: attachment.fileName })}
      loading={busy}
      disabled={!url}
      onPress={() => void download()}
    />
  );
}
