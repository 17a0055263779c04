import React, { useState, type ReactNode } from 'react';
import { ActivityIndicator, Pressable, View } from 'react-native';
import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import type { StepStatus } from '@/lib/message-content';
import { isTouchDevice } from '@/lib/platform';
import { px, space, useTheme, type Theme } from '@/lib/theme';

// One progress line of an agent answer (a task, or a group of its steps): a glyph for its state, its label and,
// when it has details, a caret that unfolds them.

export function statusText(status: StepStatus): string {
  switch (status) {
    case 'running':
      return t('chats:content.stepStatus.running', 'Running');
    case 'completed':
      return t('chats:content.stepStatus.completed', 'Completed');
    case 'paused':
      return t('chats:content.stepStatus.paused', 'Paused');
    case 'stopped':
      return t('chats:content.stepStatus.stopped', 'Stopped');
    case 'failed':
      return t('chats:content.stepStatus.failed', 'Failed');
    case 'idle':
      return t('chats:content.stepStatus.idle', 'Unfinished or mixed results');
  }
}

const GLYPHS: Record<Exclude<StepStatus, 'running'>, { name: string; color: (theme: Theme) => string }> = {
  completed: { name: 'check-circle', color: (theme) => theme.color.green[60] },
  paused: { name: 'pause-circle', color: (theme) => theme.color.gray[60] },
  stopped: { name: 'stop-circle', color: (theme) => theme.color.gray[60] },
  failed: { name: 'warning', color: (theme) => theme.color.red[60] },
  idle: { name: 'circle', color: (theme) => theme.color.gray[40] },
};

export function StatusGlyph({ status }: { status: StepStatus }) {
  const theme = useTheme();
  if (status === 'running') {
    return <ActivityIndicator testID="status-glyph-running" size={GLYPH_SIZE} color={theme.color.gray[60]} />;
  }
  const glyph = GLYPHS[status];
  return (
    <View testID={`status-glyph-${status}`}>
      <Icon name={glyph.name} pixelSize={GLYPH_SIZE} color={glyph.color(theme)} />
    </View>
  );
}

const GLYPH_SIZE = 14;
// Text under the label lines up with it, past the glyph and the gap.
const GLYPH_INDENT = GLYPH_SIZE + space(2);

export interface StatusRowProps {
  label: string;
  status: StepStatus;
  /** A second muted part after the label, such as "2 actions". */
  detail?: string | null;
  /** A muted line under the label. */
  explanation?: string | null;
  expandable?: boolean;
  expanded?: boolean;
  onToggle?: () => void;
  /** Drawn under the row while expanded. */
  children?: ReactNode;
  compact?: boolean;
  testID?: string;
}

export function StatusRow({ label, status, detail, explanation, expandable = false, expanded = false, onToggle, children, compact, testID }: StatusRowProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const touch = isTouchDevice();
  const showCaret = expandable && (touch || expanded || hovered || focused);
  const head = (
    <>
      <StatusGlyph status={status} />
      <Text size={compact ? 'xsmall' : 'small'} color={theme.color.gray[70]} numberOfLines={1} style={{ flexShrink: 1 }}>
        {label}
      </Text>
      {detail ? (
        <Caption numberOfLines={1} style={{ flexShrink: 0 }}>
          {detail}
        </Caption>
      ) : null}
      {expandable ? (
        <View style={{ width: 14, opacity: showCaret ? 1 : 0 }}>
          <Icon name={expanded ? 'caret-down' : 'caret-right'} pixelSize={12} color={theme.color.gray[60]} />
        </View>
      ) : null}
    </>
  );
  const rowStyle = { flexDirection: 'row' as const, alignItems: 'center' as const, gap: space(2), minHeight: 24, alignSelf: 'flex-start' as const, maxWidth: '100%' as const };
  return (
    <View testID={testID} style={{ gap: space(1) }}>
      {expandable ? (
        <Pressable
          accessibilityRole="button"
          accessibilityLabel={t('chats:content.statusRowLabel', '{{label}}, {{status}}', { label, status: statusText(status) })}
          accessibilityState={{ expanded }}
          onPress={onToggle}
          onHoverIn={() => setHovered(true)}
          onHoverOut={() => setHovered(false)}
          onFocus={() => setFocused(true)}
          onBlur={() => setFocused(false)}
          style={[rowStyle, { borderRadius: px(theme.borderRadius.xsmall), paddingHorizontal: space(1), marginHorizontal: -space(1), backgroundColor: hovered ? theme.activeHover : 'transparent' }]}
        >
          {head}
        </Pressable>
      ) : (
        <View style={rowStyle}>{head}</View>
      )}
      {explanation ? <Caption style={{ paddingLeft: GLYPH_INDENT }}>{explanation}</Caption> : null}
      {expandable && expanded && children ? (
        <View style={{ paddingLeft: GLYPH_INDENT - 8, gap: space(2), borderLeftWidth: 1, borderLeftColor: theme.border.subtle, marginLeft: 7 }}>{children}</View>
      ) : null}
    </View>
  );
}
