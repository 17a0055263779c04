import React, { useState } from 'react';
import { TextInput as RNTextInput } from 'react-native';

import { t } from '@/lib/i18n';
import { FONT_FAMILY, px, space, useScreenSm, useTheme } from '@/lib/theme';

/** The multi-line monospace field a skill's markdown is written in. */
export function ContentInput({ testID, value, onChangeText, editable = true, autoFocus }: { testID: string; value: string; onChangeText: (text: string) => void; editable?: boolean; autoFocus?: boolean }) {
  const theme = useTheme();
  const small = useScreenSm();
  const [focused, setFocused] = useState(false);
  return (
    <RNTextInput
      testID={testID}
      accessibilityLabel={t('settings.skills.contentLabel', 'Skill content')}
      value={value}
      onChangeText={onChangeText}
      editable={editable}
      autoFocus={autoFocus}
      multiline
      autoCapitalize="none"
      autoCorrect={false}
      spellCheck={false}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
      style={
        {
          minHeight: small ? 260 : 380,
          padding: space(3),
          borderWidth: px(theme.borderWidth.thin),
          borderRadius: px(theme.borderRadius.small),
          borderColor: focused ? theme.color.blue[60] : theme.color.gray[20],
          backgroundColor: editable ? theme.background : theme.color.gray[0],
          color: theme.text,
          fontFamily: FONT_FAMILY.mono,
          fontSize: px(theme.fontSize.xsmall),
          lineHeight: 20,
          textAlignVertical: 'top',
          outlineStyle: 'none',
        } as object
      }
    />
  );
}
