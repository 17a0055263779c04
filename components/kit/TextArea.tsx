import React, { useState } from 'react';
import { TextInput as RNTextInput, type TextInputProps } from 'react-native';

import { FONT_FAMILY, px, space, useTheme } from '@/lib/theme';

export interface TextAreaProps extends TextInputProps {
  minHeight?: number;
  /** Code and markdown sources read better in the monospace face. */
  mono?: boolean;
  error?: boolean;
}

/** A multi-line text field in the kit's field style (the kit's `TextInput` is one line high). */
export function TextArea({ minHeight = 112, mono, error, editable = true, style, onFocus, onBlur, ...rest }: TextAreaProps) {
  const theme = useTheme();
  const [focused, setFocused] = useState(false);
  return (
    <RNTextInput
      multiline
      editable={editable}
      placeholderTextColor={theme.color.gray[50]}
      {...rest}
      onFocus={(event) => {
        setFocused(true);
        onFocus?.(event);
      }}
      onBlur={(event) => {
        setFocused(false);
        onBlur?.(event);
      }}
      style={[
        {
          minHeight,
          paddingHorizontal: space(3),
          paddingVertical: space(2),
          borderWidth: px(theme.borderWidth.thin),
          borderRadius: px(theme.borderRadius.small),
          borderColor: error ? theme.color.red[60] : focused ? theme.color.blue[60] : theme.color.gray[20],
          backgroundColor: editable ? theme.background : theme.color.gray[5],
          color: theme.text,
          fontFamily: mono ? FONT_FAMILY.mono : theme.fontFamily.normal,
          fontSize: px(mono ? theme.fontSize.xsmall : theme.fontSize.small),
          lineHeight: 20,
          textAlignVertical: 'top',
          outlineStyle: 'none',
        } as object,
        style,
      ]}
    />
  );
}
