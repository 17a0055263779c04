import React, { type ReactNode } from 'react';
import { ScrollView, View } from 'react-native';

import { Caption } from '@/components/kit';
import { BOTTOM_SHEET_STYLE, Modal, SheetMenuRow, type MenuItem } from '@/components/overlays';
import { px, space, useTheme } from '@/lib/theme';

// A list row's menu on touch screens, opened by a long press: a sheet from the bottom edge with a preview of what
// the row stands for above the row's own menu entries.

export interface RowPreviewSheetProps {
  title: string;
  /** What the row opens, drawn larger than in the list. */
  preview: ReactNode;
  items: readonly MenuItem[];
  onClose: () => void;
  testID?: string;
}

function Entry({ item, onClose }: { item: MenuItem; onClose: () => void }) {
  const theme = useTheme();
  if (item.kind === 'label') return <Caption style={{ paddingHorizontal: space(3), paddingTop: space(2) }}>{item.label}</Caption>;
  if (item.kind === 'custom') return <>{item.render()}</>;
  if (item.kind === 'section' || item.kind === 'group' || item.kind === 'submenu') {
    return (
      <View style={{ borderTopWidth: px(theme.borderWidth.thin), borderTopColor: theme.border.subtle, paddingTop: space(1) }}>
        {item.label ? <Caption style={{ paddingHorizontal: space(3), paddingVertical: space(1) }}>{item.label}</Caption> : null}
        {item.items.map((child) => (
          <Entry key={child.key} item={child} onClose={onClose} />
        ))}
      </View>
    );
  }
  if (item.kind !== 'default' && item.kind !== 'checkbox') return null;
  return (
    <SheetMenuRow
      label={item.label}
      icon={item.icon}
      error={item.kind === 'default' && item.intent === 'error'}
      disabled={item.kind === 'default' && !!item.disabled}
      checked={item.kind === 'checkbox' ? item.selected : undefined}
      onPress={() => {
        if (!item.keepOpen) onClose();
        item.onSelect?.();
      }}
    />
  );
}

export function RowPreviewSheet({ title, preview, items, onClose, testID }: RowPreviewSheetProps) {
  const theme = useTheme();
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title} containerStyles={BOTTOM_SHEET_STYLE}>
      <Modal.Header title={title} onClose={onClose} />
      <ScrollView contentContainerStyle={{ gap: space(3), paddingHorizontal: space(4), paddingBottom: space(6) }}>
        <View
          testID={testID ? `${testID}-preview` : undefined}
          style={{ padding: space(3), borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.sidebar }}
        >
          {preview}
        </View>
        <View testID={testID} role="menu" style={{ gap: space(1) }}>
          {items.map((item) => (
            <Entry key={item.key} item={item} onClose={onClose} />
          ))}
        </View>
      </ScrollView>
    </Modal>
  );
}
