import React, { forwardRef } from 'react';
import { View, type TextInput as RNTextInput, type TextInputProps } from 'react-native';

import { SButton, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { SEARCH_MAX_LENGTH } from '@/lib/search';
import { space } from '@/lib/theme';

export interface SearchInputProps {
  value: string;
  onChangeText: (text: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  onClose?: () => void;
  onKeyPress?: TextInputProps['onKeyPress'];
  testID?: string;
}

/** The search row: the field with its clear button, and a close button where the caller has one. */
export const SearchInput = forwardRef<RNTextInput, SearchInputProps>(function SearchInput({ value, onChangeText, placeholder, autoFocus, onClose, onKeyPress, testID }, ref) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', paddingHorizontal: space(3), gap: space(2) }}>
      <View style={{ flex: 1, justifyContent: 'center' }}>
        <TextInput
          ref={ref}
          testID={testID}
          value={value}
          onChangeText={onChangeText}
          onKeyPress={onKeyPress}
          leftIcon="search"
          maxLength={SEARCH_MAX_LENGTH * 2}
          placeholder={placeholder ?? t('components.search.placeholder', 'Search messages...')}
          accessibilityLabel={t('components.search.label', 'Search')}
          autoFocus={autoFocus}
          style={{ paddingRight: value ? space(8) : undefined }}
        />
        {value ? (
          <View style={{ position: 'absolute', right: space(1) }}>
            <SButton size="xxsmall" variant="ghost" leftIcon="x" accessibilityLabel={t('components.search.clear', 'Clear search')} onPress={() => onChangeText('')} />
          </View>
        ) : null}
      </View>
      {onClose ? <SButton size="small" variant="ghost" leftIcon="x" accessibilityLabel={t('components.search.close', 'Close search')} onPress={onClose} /> : null}
    </View>
  );
});
