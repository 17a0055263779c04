import React, { useState } from 'react';
import { View } from 'react-native';

import { Caption, SButton, TextInput } from '@/components/kit';
import { getAllowedRichTextHref } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { space, useTheme } from '@/lib/theme';

export interface LinkDialogProps {
  initialHref: string;
  /** The selection already carries a link: offer to remove it. */
  canRemove: boolean;
  onSave(href: string): void;
  onRemove(): void;
  onCancel(): void;
}

/** A small form over the editor for adding, changing or removing a link. */
export function LinkDialog({ initialHref, canRemove, onSave, onRemove, onCancel }: LinkDialogProps) {
  const theme = useTheme();
  const [href, setHref] = useState(initialHref);
  const [invalid, setInvalid] = useState(false);
  const save = () => {
    const allowed = getAllowedRichTextHref(href);
    if (!allowed) {
      setInvalid(true);
      return;
    }
    onSave(allowed);
  };
  return (
    <View
      testID="rich-link-dialog"
      accessibilityRole={'dialog' as never}
      style={{ gap: space(2), padding: space(3), borderRadius: 8, borderWidth: 1, borderColor: theme.color.gray[10], backgroundColor: theme.background }}
    >
      <TextInput
        testID="rich-link-input"
        autoFocus
        size="small"
        label={t('components.richMessageInput.link', 'Link')}
        placeholder="https://"
        value={href}
        onChangeText={(value) => {
          setHref(value);
          setInvalid(false);
        }}
        onSubmitEditing={save}
        onKeyPress={(e) => {
          if (e.nativeEvent.key === 'Escape') onCancel();
        }}
        autoCapitalize="none"
        autoCorrect={false}
        error={invalid ? t('components.richMessageInput.invalidLink', 'Enter a web or email address.') : undefined}
      />
      <View style={{ flexDirection: 'row', gap: space(2), justifyContent: 'flex-end' }}>
        {canRemove ? <SButton size="small" variant="ghost" intent="error" label={t('components.richMessageInput.removeLink', 'Remove link')} onPress={onRemove} /> : null}
        <SButton size="small" variant="ghost" label={t('components.richMessageInput.cancel', 'Cancel')} onPress={onCancel} />
        <SButton testID="rich-link-save" size="small" intent="primary" label={t('components.richMessageInput.save', 'Save')} onPress={save} />
      </View>
      {!invalid ? <Caption>{t('components.richMessageInput.linkHint', 'Links must start with http://, https:// or mailto:.')}</Caption> : null}
    </View>
  );
}
