import React, { useState } from 'react';
import { View } from 'react-native';

import { Body, SButton, Text } from '@/components/kit';
import { useIsInternalUser, useServerFeatureFlagContext } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { px, useTheme } from '@/lib/theme';

import { PreviewFeaturesDialog } from './PreviewFeaturesDialog';

/** The account settings' "Preview features" entry: only internal users who are offered a preview feature see it. */
export function PreviewFeaturesEntry() {
  const theme = useTheme();
  const internal = useIsInternalUser();
  const offered = Object.keys(useServerFeatureFlagContext().data?.optIn ?? {}).length > 0;
  const [open, setOpen] = useState(false);
  if (!internal || !offered) return null;
  return (
    <View
      style={{
        width: '100%',
        maxWidth: px(theme.containerWidth.medium),
        flexDirection: 'row',
        flexWrap: 'wrap',
        alignItems: 'center',
        justifyContent: 'space-between',
        gap: px(theme.spacing[3]),
        padding: px(theme.spacing[6]),
        borderRadius: px(theme.borderRadius.large),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
      }}
    >
      <View style={{ flexShrink: 1, gap: px(theme.spacing[1]) }}>
        <Text size="medium" weight="semibold" accessibilityRole="header">
          {t('settings:previewFeatures', 'Preview features')}
        </Text>
        <Body intent="secondary">{t('settings:previewChoicesAcrossWorkspaces', 'Your choices apply across all workspaces and devices.')}</Body>
      </View>
      <SButton size="medium" variant="outline" label={t('settings:managePreviewFeatures', 'Manage preview features')} onPress={() => setOpen(true)} />
      <PreviewFeaturesDialog isOpen={open} onClose={() => setOpen(false)} />
    </View>
  );
}
