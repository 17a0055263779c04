import React from 'react';
import { Pressable, View } from 'react-native';

import { Body } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

import type { MessageAction, MessageDefaultAction } from './actions';
import { RowQuickReactions } from './social';

// The actions of a row on touch screens, opened by a long press: the sender, the quick reactions, then the menu.

export interface MessageActionsSheetProps {
  message: Message;
  roomId: string;
  open: boolean;
  senderName: string;
  actions: MessageAction[];
  canReact: boolean;
  onClose: () => void;
}

function SheetEntry({ action, onDone }: { action: MessageDefaultAction; onDone: () => void }) {
  const theme = useTheme();
  return (
    <Pressable
      accessibilityRole="menuitem"
      accessibilityLabel={action.label}
      onPress={() => {
        onDone();
        action.onSelect();
      }}
      style={(s) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(3),
        minHeight: space(10) + space(1),
        paddingHorizontal: space(3),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: (s as { pressed?: boolean }).pressed ? theme.color.gray[10] : 'transparent',
      })}
    >
      {action.icon ? <Icon name={action.icon} size="medium" intent={action.intent === 'error' ? 'error' : 'secondary'} /> : null}
      <Body intent={action.intent === 'error' ? 'error' : 'default'}>{action.label}</Body>
    </Pressable>
  );
}

export function MessageActionsSheet({ message, roomId, open, senderName, actions, canReact, onClose }: MessageActionsSheetProps) {
  const theme = useTheme();
  return (
    <Modal isOpen={open} onClose={onClose} accessibilityLabel={t('chat.message.moreActions', 'More actions')}>
      <Modal.Header title={senderName} description={t('chat.message.moreActions', 'More actions')} onClose={onClose} />
      <Modal.Body style={{ gap: space(2), paddingRight: space(6) }}>
        {canReact ? <RowQuickReactions message={message} roomId={roomId} onSelected={onClose} /> : null}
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
      </Modal.Body>
    </Modal>
  );
}
