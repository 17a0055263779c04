import React from 'react';

import type { IconName } from '@/components/kit/icons/IconContent';
import { Body, SButton, SCenter, SFlex, Title } from '@/components/kit';
import { px, sharedTokens, space } from '@/lib/theme';

// A full-page message of the identity layer: a title, a line of text and at most one action.
export interface StatusScreenProps {
  title: string;
  text: string;
  actionLabel?: string;
  actionIcon?: IconName;
  onAction?: () => void;
}

export function StatusScreen({ title, text, actionLabel, actionIcon, onAction }: StatusScreenProps) {
  return (
    <SCenter style={{ flex: 1 }} accessibilityRole="summary">
      <SFlex style={{ maxWidth: px(sharedTokens.containerWidth.compact), gap: space(3), alignItems: 'center' }}>
        <Title accessibilityRole="header">{title}</Title>
        <Body style={{ textAlign: 'center' }}>{text}</Body>
        {actionLabel && onAction ? (
          <SButton label={actionLabel} leftIcon={actionIcon} intent="primary" onPress={onAction} />
        ) : null}
      </SFlex>
    </SCenter>
  );
}
