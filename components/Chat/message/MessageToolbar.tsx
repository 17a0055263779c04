import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { DropdownMenu, Tooltip } from '@/components/overlays';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

import { toMenuItems, toolbarActions, hasMenuEntries, type MessageAction, type MessageDefaultAction } from './actions';
import { RowQuickReactions } from './social';

// The actions of a hovered row on pointer devices: "Add reaction" while the message has none, the main entries,
// then "More" with the whole menu.

export interface MessageToolbarProps {
  message: Message;
  roomId: string;
  actions: MessageAction[];
  canAddReaction: boolean;
  /** A menu or popover of the toolbar is open: the toolbar stays while it is. */
  onActiveChange: (active: boolean) => void;
}

function ToolbarButton({ label, icon, onPress, testID }: { label: string; icon: MessageDefaultAction['icon']; onPress?: () => void; testID?: string }) {
  const theme = useTheme();
  return (
    <Tooltip content={label}>
      <Pressable
        testID={testID}
        accessibilityRole="button"
        accessibilityLabel={label}
        onPress={onPress}
        style={(s) => ({
          width: space(7),
          height: space(7),
          alignItems: 'center',
          justifyContent: 'center',
          borderRadius: px(theme.borderRadius.xsmall),
          backgroundColor: (s as { hovered?: boolean }).hovered ? theme.color.gray[10] : 'transparent',
        })}
      >
        <Icon name={icon ?? 'overflow-2'} size="small" intent="secondary" />
      </Pressable>
    </Tooltip>
  );
}

export function MessageToolbar({ message, roomId, actions, canAddReaction, onActiveChange }: MessageToolbarProps) {
  const theme = useTheme();
  const [menuOpen, setMenuOpen] = useState(false);
  const [reacting, setReacting] = useState(false);
  const setMenu = (open: boolean) => {
    setMenuOpen(open);
    onActiveChange(open || reacting);
  };
  const setReact = (open: boolean) => {
    setReacting(open);
    onActiveChange(open || menuOpen);
  };
  const main = toolbarActions(actions);
  return (
    <View
      testID={`message-actions-${message.id}`}
      role="toolbar"
      accessibilityLabel={t('chat.message.actions', 'Message actions')}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: 2,
        padding: 2,
        borderRadius: px(theme.borderRadius.small),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: theme.background,
        boxShadow: theme.boxShadow.menu,
      }}
    >
      {canAddReaction ? (
        <DropdownMenu
          open={reacting}
          onOpenChange={setReact}
          align="end"
          accessibilityLabel={t('chat.message.addReaction', 'Add reaction')}
          items={[{ kind: 'custom', key: 'quick-reactions', render: () => <RowQuickReactions message={message} roomId={roomId} onSelected={() => setReact(false)} /> }]}
          trigger={
            <View style={{ width: space(7), height: space(7), alignItems: 'center', justifyContent: 'center' }}>
              <Icon name="face-happy" size="small" intent="secondary" />
            </View>
          }
        />
      ) : null}
      {main.map((action) => (
        <ToolbarButton key={action.key ?? action.label} label={action.label} icon={action.icon} onPress={action.onSelect} testID={`message-action-${action.key ?? action.label}`} />
      ))}
      {hasMenuEntries(actions) ? (
        <DropdownMenu
          open={menuOpen}
          onOpenChange={setMenu}
          align="end"
          accessibilityLabel={t('chat.message.more', 'More')}
          items={toMenuItems(actions)}
          trigger={
            <View style={{ width: space(7), height: space(7), alignItems: 'center', justifyContent: 'center' }}>
              <Icon name="overflow-2" size="small" intent="secondary" />
            </View>
          }
        />
      ) : null}
    </View>
  );
}
