import React, { useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, useTheme } from '@/lib/theme';

export interface RowMenuProps {
  items: MenuItem[];
  /** The pointer is over the row. */
  hovered: boolean;
  /** Shown in the menu button's place while the row is not hovered (a time). */
  children?: ReactNode;
}

/** A row's "More options" button, shown on hover in place of its time; it stays while its menu is open. */
export function RowMenu({ items, hovered, children }: RowMenuProps) {
  const theme = useTheme();
  const [open, setOpen] = useState(false);
  if (!hovered && !open) return <>{children}</>;
  // Presses on the button open the menu, not the row around it.
  const stop = (e: { stopPropagation(): void }) => e.stopPropagation();
  return (
    <div onClick={stop} onPointerDown={stop} onMouseDown={stop} onKeyDown={stop} style={{ display: 'flex' }}>
    <DropdownMenu
      items={items}
      open={open}
      onOpenChange={setOpen}
      align="end"
      accessibilityLabel={t('components.menu.moreOptions', 'More options')}
      trigger={
        <View style={{ width: px(theme.iconSize.medium), height: px(theme.iconSize.medium), borderRadius: px(theme.borderRadius.xsmall), alignItems: 'center', justifyContent: 'center' }}>
          <Icon name="overflow-2" size="small" intent="secondary" />
        </View>
      }
    />
    </div>
  );
}
