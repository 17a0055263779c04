import React, { useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { BOTTOM_SHEET_STYLE, Modal, SheetMenuRow } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import type { MessageDefaultAction } from './actions';
import { RowQuickReactions } from './social';
import { useMessageActionList, type RowActionContext } from './useMessageActionList';
import { ReactionPickerSheet } from '@/components/Chat/reactions';

// The actions of a row on touch screens, opened by a long press: a sheet from the bottom edge with the sender, the
// quick reactions, then the whole menu.

export interface MessageActionsSheetProps {
  ctx: RowActionContext;
  open: boolean;
  senderName: string;
  canReact: boolean;
  onClose: () => void;
}

function SheetEntry({ action, onDone }: { action: MessageDefaultAction; onDone: () => void }) {
  return (
    <SheetMenuRow
      label={action.label}
      icon={action.icon}
      error={action.intent === 'error'}
      onPress={() => {
        onDone();
        action.onSelect();
      }}
    />
  );
}

export function MessageActionsSheet({ ctx, open, senderName, canReact, onClose }: MessageActionsSheetProps) {
  const theme = useTheme();
  const actions = useMessageActionList(ctx);
  const [picking, setPicking] = useState(false);
  const { message, roomId } = ctx;
  if (picking) return <ReactionPickerSheet message={message} roomId={roomId} onClose={onClose} />;
  return (
    <Modal isOpen={open} onClose={onClose} accessibilityLabel={t('chat.message.moreActions', 'More actions')} containerStyles={BOTTOM_SHEET_STYLE}>
      <Modal.Header title={senderName} description={t('chat.message.moreActions', 'More actions')} onClose={onClose} />
      <ScrollView contentContainerStyle={{ gap: space(2), paddingHorizontal: space(4), paddingBottom: space(6) }}>
        {canReact ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <View style={{ flex: 1 }}>
              <RowQuickReactions message={message} roomId={roomId} onSelected={onClose} />
            </View>
            <Pressable
              testID={`sheet-add-reaction-${message.id}`}
              accessibilityRole="button"
              accessibilityLabel={t('chat.message.addReaction', 'Add reaction')}
              onPress={() => setPicking(true)}
              style={{ width: 40, height: 40, alignItems: 'center', justifyContent: 'center', borderRadius: px(theme.borderRadius.max), backgroundColor: theme.color.gray[5] }}
            >
              <Icon name="plus" size="medium" intent="secondary" />
            </Pressable>
          </View>
        ) : null}
        <View testID={`message-sheet-${message.id}`} role="menu" style={{ gap: space(1) }}>
          {actions.map((action, index) =>
            action.type === 'group' ? (
              <View key={action.key} style={index > 0 ? { borderTopWidth: px(theme.borderWidth.thin), borderTopColor: theme.border.subtle, paddingTop: space(1) } : undefined}>
                {action.items.map((item) => (
                  <SheetEntry key={item.key ?? item.label} action={item} onDone={onClose} />
                ))}
              </View>
            ) : (
              <SheetEntry key={action.key ?? action.label} action={action} onDone={onClose} />
            ),
          )}
        </View>
      </ScrollView>
    </Modal>
  );
}
