import React, { type ReactNode } from 'react';
import { View } from 'react-native';
import { SafeAreaView, type Edge } from 'react-native-safe-area-context';

import { Body, Error as ErrorText, SButton, SCenter, Title } from '@/components/kit';
import type { IconName } from '@/components/kit/icons/IconContent';
import { useScreenSm, px, useTheme } from '@/lib/theme';

const ALL_EDGES: Edge[] = ['top', 'right', 'bottom', 'left'];
const TOP_EDGES: Edge[] = ['top', 'left', 'right'];

// The safe-area screen every gate sits in: all four edges on a small screen, else top, left and right.
export function GateScreenContainer({ background, children }: { background?: string; children?: ReactNode }) {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <SafeAreaView edges={small ? ALL_EDGES : TOP_EDGES} style={{ flex: 1, backgroundColor: background ?? theme.background }}>
      {children}
    </SafeAreaView>
  );
}

export interface GateAction {
  label: string;
  icon: IconName;
  intent: 'primary' | 'secondary';
  onPress(): void;
  loading?: boolean;
  disabled?: boolean;
}

export function GateMessage({ title, lines, error, actions }: { title: string; lines: string[]; error?: string | null; actions: GateAction[] }) {
  const theme = useTheme();
  return (
    <GateScreenContainer>
      <SCenter style={{ flex: 1, padding: px(theme.spacing[4]) }}>
        <View style={{ maxWidth: px(theme.containerWidth.compact), gap: px(theme.spacing[3]), alignItems: 'center' }}>
          <Title accessibilityRole="header" center>
            {title}
          </Title>
          {lines.map((line) => (
            <Body key={line} center intent="secondary">
              {line}
            </Body>
          ))}
          {error ? <ErrorText center>{error}</ErrorText> : null}
          <View style={{ flexDirection: 'row', gap: px(theme.spacing[2]), flexWrap: 'wrap', justifyContent: 'center' }}>
            {actions.map((action) => (
              <SButton
                key={action.label}
                size="medium"
                intent={action.intent}
                variant={action.intent === 'primary' ? 'solid' : 'outline'}
                label={action.label}
                leftIcon={action.icon}
                loading={action.loading}
                disabled={action.disabled}
                onPress={action.onPress}
              />
            ))}
          </View>
        </View>
      </SCenter>
    </GateScreenContainer>
  );
}
