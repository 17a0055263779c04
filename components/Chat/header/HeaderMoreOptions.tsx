import React from 'react';
import { View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// The "More options" button of a header; nothing when there is nothing to offer.
export function HeaderMoreOptions({ items, testID }: { items: MenuItem[]; testID?: string }) {
  const theme = useTheme();
  if (items.length === 0) return null;
  return (
    <DropdownMenu
      items={items}
      align="end"
      accessibilityLabel={t('rooms:header.moreOptions', 'More options')}
      trigger={
        <View
          testID={testID}
          style={{ width: px(theme.iconSize.large) + space(2), height: px(theme.iconSize.large) + space(2), alignItems: 'center', justifyContent: 'center', borderRadius: px(theme.borderRadius.xsmall) }}
        >
          <Icon name="overflow-2" size="medium" intent="secondary" />
        </View>
      }
    />
  );
}
