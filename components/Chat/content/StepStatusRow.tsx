import React from 'react';
import { ActivityIndicator, Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import type { StepStatus } from '@/lib/message-content';
import { space, useTheme, useUsingTouch } from '@/lib/theme';

// One row of an answer's progress: a glyph for its status, the label, an optional detail, and a caret when it
// opens onto more.

export function stepStatusText(status: StepStatus): string {
  switch (status) {
    case 'running':
      return t('chats:messageContent.status.running', 'Running');
    case 'completed':
      return t('chats:messageContent.status.completed', 'Completed');
    case 'paused':
      return t('chats:messageContent.status.paused', 'Paused');
    case 'stopped':
      return t('chats:messageContent.status.stopped', 'Stopped');
    case 'failed':
      return t('chats:messageContent.status.failed', 'Failed');
    default:
      return t('chats:messageContent.status.idle', 'Unfinished or mixed results');
  }
}

const GLYPH: Record<Exclude<StepStatus, 'running'>, { name: IconName; intent: 'success' | 'secondary' | 'error' | 'warning' }> = {
  completed: { name: 'check-circle', intent: 'success' },
  paused: { name: 'pause-circle', intent: 'secondary' },
  stopped: { name: 'stop-circle', intent: 'secondary' },
  failed: { name: 'warning-filled', intent: 'warning' },
  idle: { name: 'check-circle', intent: 'secondary' },
};

function Glyph({ status }: { status: StepStatus }) {
  const theme = useTheme();
  if (status === 'running') return <ActivityIndicator size={16} color={theme.primary} />;
  if (status === 'idle') return <View style={{ width: 14, height: 14, margin: 1, borderRadius: 7, borderWidth: 1.5, borderColor: theme.subtle }} />;
  const glyph = GLYPH[status];
  return <Icon name={glyph.name} size="small" intent={glyph.intent} />;
}

export interface StepStatusRowProps {
  label: string;
  status: StepStatus;
  detail?: string | null;
  expandable?: boolean;
  expanded?: boolean;
  onToggle?: () => void;
  testID?: string;
}

export function StepStatusRow({ label, status, detail, expandable = false, expanded = false, onToggle, testID }: StepStatusRowProps) {
  const theme = useTheme();
  const touch = useUsingTouch();
  const [focused, setFocused] = React.useState(false);
  const a11yLabel = t('chats:messageContent.statusLabel', '{{label}}, {{status}}', { label, status: stepStatusText(status) });
  const body = (hovered: boolean) => (
    <>
      <Glyph status={status} />
      <Text size="small" weight="medium" numberOfLines={1} style={{ flexShrink: 1 }}>
        {label}
      </Text>
      {detail ? <Caption numberOfLines={1}>{detail}</Caption> : null}
      {expandable && (touch || expanded || hovered || focused) ? (
        <Icon name={expanded ? 'chevron-up' : 'chevron-down'} size="small" color={theme.secondary} />
      ) : null}
    </>
  );
  const row = { flexDirection: 'row' as const, alignItems: 'center' as const, gap: space(2), paddingVertical: space(1), minWidth: 0 };
  if (!expandable) {
    return (
      <View testID={testID} style={row} accessibilityLabel={a11yLabel}>
        {body(false)}
      </View>
    );
  }
  return (
    <Pressable
      testID={testID}
      accessibilityRole="button"
      accessibilityState={{ expanded }}
      accessibilityLabel={a11yLabel}
      onPress={onToggle}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
      style={row}
    >
      {(state) => body(!!(state as { hovered?: boolean }).hovered)}
    </Pressable>
  );
}
