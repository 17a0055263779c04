import React, { type ReactNode } from 'react';
import { View, type StyleProp, type ViewStyle } from 'react-native';

import { Icon, type IconName } from './icons';
import { Body, Subtitle } from './Text';
import { px, sharedTokens, type Theme, useTheme } from '@/lib/theme';

export type EmptyStateIntent = 'neutral' | 'warning' | 'error';

export interface EmptyStateProps {
  graphic?: ReactNode;
  icon?: IconName;
  intent?: EmptyStateIntent;
  title?: string;
  description?: string;
  actions?: ReactNode;
  center?: boolean;
  style?: StyleProp<ViewStyle>;
}

function intentColors(theme: Theme, intent: EmptyStateIntent) {
  if (intent === 'warning') return { fg: theme.color.yellow[70], bg: theme.color.yellow[5] };
  if (intent === 'error') return { fg: theme.color.red[70], bg: theme.color.red[10] };
  return { fg: theme.color.gray[60], bg: theme.color.gray[0] };
}

export interface EmptyStateStyles {
  container: ViewStyle;
  iconCircle: ViewStyle;
}

export function defaultEmptyStateStyles(center: boolean): EmptyStateStyles {
  return {
    container: { flexDirection: 'column', alignItems: 'center', gap: px(sharedTokens.spacing[3]), ...(center ? { flex: 1, justifyContent: 'center' } : null) },
    iconCircle: { width: px(sharedTokens.sizing[1]), height: px(sharedTokens.sizing[1]), borderRadius: px(sharedTokens.sizing[1]) / 2, alignItems: 'center', justifyContent: 'center' },
  };
}

export function UnstyledEmptyState({ graphic, icon, intent = 'neutral', title, description, actions, style, styles }: EmptyStateProps & { styles: EmptyStateStyles }) {
  const theme = useTheme();
  const colors = intentColors(theme, intent);
  return (
    <View style={[styles.container, style]}>
      {graphic}
      {icon ? (
        <View style={[styles.iconCircle, { backgroundColor: colors.bg }]}>
          <Icon name={icon} size="large" color={colors.fg} />
        </View>
      ) : null}
      {title ? <Subtitle center>{title}</Subtitle> : null}
      {description ? (
        <Body intent="secondary" center style={{ maxWidth: px(theme.containerWidth.narrow) }}>
          {description}
        </Body>
      ) : null}
      {actions ? <View style={{ flexDirection: 'row', gap: px(theme.spacing[2]), marginTop: px(theme.spacing[1]) }}>{actions}</View> : null}
    </View>
  );
}

export function EmptyState(props: EmptyStateProps) {
  return <UnstyledEmptyState {...props} styles={defaultEmptyStateStyles(props.center ?? true)} />;
}
