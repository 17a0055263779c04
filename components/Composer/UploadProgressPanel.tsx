import React from 'react';
import { ActivityIndicator, ScrollView, View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useUploadProgress, uploadProgress, type UploadProgressEntry, type UploadProgressStore } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// Every file of the running upload batches, sorted by name: pending, done, or failed with its message. Shown
// beside an open room panel on extra-large screens; the store closes it after a successful batch.

function EntryRow({ entry }: { entry: UploadProgressEntry }) {
  const theme = useTheme();
  return (
    <View testID="upload-progress-entry" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(1) }}>
      <View style={{ width: 16, alignItems: 'center' }}>
        {entry.status === 'pending' ? (
          <ActivityIndicator size="small" color={theme.color.blue[60]} />
        ) : entry.status === 'done' ? (
          <Icon name="check-circle-filled" size="small" color={theme.color.green[60]} />
        ) : (
          <Icon name="warning-filled" size="small" color={theme.color.red[60]} />
        )}
      </View>
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text size="xsmall" numberOfLines={1}>
          {entry.name}
        </Text>
        {entry.status === 'failed' ? (
          <Caption numberOfLines={2} style={{ color: theme.color.red[60] }}>
            {entry.message || t('fileSystem:uploadFailed', 'Upload failed')}
          </Caption>
        ) : null}
      </View>
    </View>
  );
}

export function UploadProgressPanel({ store = uploadProgress }: { store?: UploadProgressStore }) {
  const theme = useTheme();
  const snapshot = useUploadProgress(store);
  if (!snapshot.visible) return null;
  return (
    <View
      testID="upload-progress-panel"
      accessibilityRole="summary"
      style={{
        width: 320,
        maxHeight: 320,
        borderRadius: px(theme.borderRadius.medium),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: theme.panel.overlay,
        padding: space(3),
        gap: space(2),
      }}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Text weight="semibold" style={{ flex: 1 }}>
          {snapshot.title}
        </Text>
        <SButton variant="ghost" size="xsmall" leftIcon="x" hideLabel label={t('components.fileUpload.closePanel', 'Close')} onPress={() => store.close()} />
      </View>
      <ScrollView>
        {snapshot.entries.map((entry) => (
          <EntryRow key={entry.key} entry={entry} />
        ))}
      </ScrollView>
    </View>
  );
}
