import React from 'react';
import { View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { SButton, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { space } from '@/lib/theme';

export interface SearchFieldProps {
  value: string;
  onChangeText(text: string): void;
  placeholder?: string;
  onClose?: () => void;
  autoFocus?: boolean;
}

export function SearchField({ value, onChangeText, placeholder, onClose, autoFocus }: SearchFieldProps) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(3), gap: space(2) }}>
      <View style={{ flex: 1, justifyContent: 'center' }}>
        <View style={{ position: 'absolute', left: 10, zIndex: 1 }} pointerEvents="none">
          <Icon name="search" size="small" intent="secondary" />
        </View>
        <TextInput
          value={value}
          onChangeText={onChangeText}
          placeholder={placeholder ?? t('components.search.placeholder', 'Search messages...')}
          accessibilityLabel={t('components.search.label', 'Search')}
          autoFocus={autoFocus}
          style={{ paddingLeft: space(8), paddingRight: value ? space(8) : undefined }}
        />
        {value ? (
          <View style={{ position: 'absolute', right: 4 }}>
            <SButton size="xxsmall" variant="ghost" leftIcon="x" accessibilityLabel={t('components.search.clear', 'Clear search')} onPress={() => onChangeText('')} />
          </View>
        ) : null}
      </View>
      {onClose ? <SButton size="small" variant="ghost" leftIcon="x" accessibilityLabel={t('components.search.close', 'Close search')} onPress={onClose} /> : null}
    </View>
  );
}
