import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { Body, Caption, SButton, Subtitle } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { INTENT_COLORS, px, space, useTheme } from '@/lib/theme';

// Small building blocks shared by the context editors: a section card, a multi-line field, the conflict notice and
// a confirmation dialog.

export function Section({ title, description, actions, children, testID }: { title: string; description?: string; actions?: ReactNode; children?: ReactNode; testID?: string }) {
  const theme = useTheme();
  return (
    <View
      testID={testID}
      style={{
        width: '100%',
        gap: space(3),
        padding: space(4),
        borderRadius: px(theme.borderRadius.large),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: theme.background,
      }}
    >
      {/* The title wraps before the actions do, so a long title keeps its Edit button beside it. */}
      <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: space(2) }}>
        <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
          <Subtitle accessibilityRole="header">{title}</Subtitle>
          {description ? <Caption>{description}</Caption> : null}
        </View>
        {actions ? <View style={{ flexDirection: 'row', flexShrink: 0, gap: space(2) }}>{actions}</View> : null}
      </View>
      {children}
    </View>
  );
}

/** The notice of a rejected edit, with "Restore my edit" once the latest version is shown. */
export function ConflictBanner({ text, canRestore, onRestore }: { text: string | null; canRestore: boolean; onRestore: () => void }) {
  const theme = useTheme();
  if (!text) return null;
  const { color, background } = INTENT_COLORS(theme).warning;
  return (
    <View role="alert" style={{ gap: space(2), padding: space(3), borderRadius: px(theme.borderRadius.medium), backgroundColor: background }}>
      <Body color={color}>{text}</Body>
      {canRestore ? <SButton size="small" variant="outline" label={t('settings:context.restore', 'Restore my edit')} onPress={onRestore} /> : null}
    </View>
  );
}

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  body: string;
  confirmLabel: string;
  destructive?: boolean;
  busy?: boolean;
  error?: string | null;
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmDialog({ isOpen, title, body, confirmLabel, destructive, busy, error, onConfirm, onClose }: ConfirmDialogProps) {
  const theme = useTheme();
  return (
    <Modal isOpen={isOpen} onClose={busy ? undefined : onClose} accessibilityLabel={title} containerStyles={{ width: 440 }}>
      <View style={{ gap: space(3), padding: space(5), backgroundColor: theme.background, borderRadius: px(theme.borderRadius.large) }}>
        <Subtitle accessibilityRole="header">{title}</Subtitle>
        <Body intent="secondary">{body}</Body>
        {error ? <Body intent="error">{error}</Body> : null}
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: space(2) }}>
          <SButton size="small" variant="outline" label={t('settings:context.cancel', 'Cancel')} onPress={onClose} disabled={busy} />
          <SButton size="small" intent={destructive ? 'error' : 'primary'} label={confirmLabel} onPress={onConfirm} loading={busy} />
        </View>
      </View>
    </Modal>
  );
}
