import React, { type ReactNode } from 'react';
import { View, type StyleProp, type ViewStyle } from 'react-native';

import { HeaderPressScope, SButton, type SButtonProps } from '@/components/kit';
import { HEADER_HEIGHT, SM_HEADER_HEIGHT } from '@/components/navigation/tabs';
import { useScreenSm, useTheme, px, space } from '@/lib/theme';

export interface HeaderProps {
  children?: ReactNode;
  bordered?: boolean;
  style?: StyleProp<ViewStyle>;
}

export default function Header({ children, bordered, style }: HeaderProps) {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <HeaderPressScope>
      <View
        style={[
          {
            height: small ? SM_HEADER_HEIGHT : HEADER_HEIGHT,
            flexDirection: 'row',
            alignItems: 'center',
            justifyContent: 'space-between',
            paddingHorizontal: px(theme.spacing[3]),
            gap: px(theme.spacing[2]),
            backgroundColor: 'transparent',
            zIndex: 1000,
          },
          bordered ? { borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle } : null,
          style,
        ]}
      >
        {children}
      </View>
    </HeaderPressScope>
  );
}

export function BorderedHeader(props: HeaderProps) {
  return <Header {...props} bordered />;
}

export const SSmHeader = (props: HeaderProps) => <Header {...props} />;

// A button keeps to the top of its own box; the wrapper lets the header's row centre it.
export function HeaderLeadingButton(props: SButtonProps) {
  return (
    <View>
      <SButton variant="ghost" size="small" {...props} style={[{ marginLeft: -space(2) }, props.style]} />
    </View>
  );
}

export function HeaderTrailingButton(props: SButtonProps) {
  return (
    <View>
      <SButton variant="ghost" size="small" {...props} style={[{ marginRight: -space(2) }, props.style]} />
    </View>
  );
}

export const LOAD_MORE_FOOTER_HEIGHT = 48;
