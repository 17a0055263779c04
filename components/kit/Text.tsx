import React from 'react';
import { Text as RNText, type TextProps as RNTextProps } from 'react-native';
import { styled } from 'styled-components/native';
import { t } from '@/lib/i18n';
import { getIntentColor, type EIntent, FontSizeKey, LineHeightKey, Theme, resolveColor, textCss } from '@/lib/theme';

export interface KitTextProps extends RNTextProps {
  intent?: EIntent;
  size?: FontSizeKey;
  lineHeight?: LineHeightKey;
  weight?: 'normal' | 'medium' | 'semibold' | 'bold';
  family?: 'normal' | 'monospace';
  center?: boolean;
  color?: string;
  selectable?: boolean;
  ellipsis?: boolean;
}

type StyledTextProps = Omit<KitTextProps, 'color'> & { $color?: string; $center?: boolean; theme: Theme };

const SText = styled(RNText)<StyledTextProps>`
  ${(p: StyledTextProps) => textCss(p)}
  color: ${(p: StyledTextProps) => (p.$color ? resolveColor(p.theme, p.$color) : getIntentColor(p.theme, p.intent ?? 'default'))};
  text-align: ${(p: StyledTextProps) => (p.$center ? 'center' : 'auto')};
`;

function makeText(defaults: Partial<KitTextProps>, displayName: string) {
  const Component = React.forwardRef<RNText, KitTextProps>(function KitText(props, ref) {
    const { color, center, ellipsis, selectable = false, ...rest } = { ...defaults, ...props };
    return (
      <SText
        ref={ref}
        {...rest}
        $color={color}
        $center={center}
        selectable={selectable}
        numberOfLines={ellipsis ? 1 : rest.numberOfLines}
        ellipsizeMode={ellipsis ? 'tail' : rest.ellipsizeMode}
      />
    );
  });
  Component.displayName = displayName;
  return Component;
}

export const Text = makeText({ size: 'small', weight: 'normal' }, 'Text');
export const Title = makeText({ size: 'large', weight: 'medium' }, 'Title');
export const Subtitle = makeText({ size: 'medium', weight: 'medium' }, 'Subtitle');
export const Body = makeText({ size: 'small', weight: 'normal' }, 'Body');
export const Code = makeText({ size: 'small', weight: 'normal', family: 'monospace', lineHeight: 'code' }, 'Code');
export const Caption = makeText({ size: 'xsmall', weight: 'normal', intent: 'secondary' }, 'Caption');
export const Small = makeText({ size: 'xsmall', weight: 'normal' }, 'Small');

const ErrorBase = makeText({ size: 'small', weight: 'normal', intent: 'error' }, 'Error');
export const Error = React.forwardRef<RNText, KitTextProps>(function ErrorText(props, ref) {
  return <ErrorBase ref={ref} accessibilityLabel={t('common.error', 'error')} {...props} />;
});
