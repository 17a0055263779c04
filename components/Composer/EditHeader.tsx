import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, TextButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// Above the composer while a sent message is edited: "Edit", a one-line preview of it and "Cancel Edit".

export function EditHeader({ preview, onCancel }: { preview: string; onCancel: () => void }) {
  const theme = useTheme();
  return (
    <View
      testID="composer-edit-header"
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        paddingHorizontal: space(1),
        paddingVertical: space(1),
        borderBottomWidth: px(theme.borderWidth.thin),
        borderBottomColor: theme.border.subtle,
      }}
    >
      <Icon name="edit" size="small" color={theme.color.blue[60]} />
      <Text size="xsmall" weight="semibold">
        {t('components.messageInput.edit', 'Edit')}
      </Text>
      <Caption numberOfLines={1} style={{ flex: 1, minWidth: 0 }}>
        {preview.replace(/\s+/g, ' ').trim()}
      </Caption>
      <TextButton size="xsmall" intent="secondary" label={t('components.messageInput.cancelEdit', 'Cancel Edit')} onPress={onCancel} />
    </View>
  );
}

// In a thread: the reply also goes to the room.
export function BroadcastToggle({ channelName, value, onChange }: { channelName: string; value: boolean; onChange: (on: boolean) => void }) {
  const theme = useTheme();
  const label = t('components.messageInput.alsoSendTo', 'Also send to {{channelName}}', { channelName });
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingTop: space(2), paddingHorizontal: space(1) }}>
      <Pressable
        accessibilityRole="checkbox"
        accessibilityLabel={label}
        accessibilityState={{ checked: value }}
        onPress={() => onChange(!value)}
        style={{
          width: 16,
          height: 16,
          borderRadius: px(theme.borderRadius.xsmall),
          borderWidth: px(theme.borderWidth.thin),
          borderColor: value ? theme.color.blue[60] : theme.color.gray[30],
          backgroundColor: value ? theme.color.blue[60] : 'transparent',
          alignItems: 'center',
          justifyContent: 'center',
          cursor: 'pointer',
        } as object}
      >
        {value ? <Icon name="check" pixelSize={12} color={theme.background} /> : null}
      </Pressable>
      <Caption>{label}</Caption>
    </View>
  );
}
