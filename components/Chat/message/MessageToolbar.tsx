import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { DropdownMenu, Tooltip } from '@/components/overlays';
import { AddReaction } from '@/components/Chat/reactions';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { actionBarActions, hasMenuEntries, toMenuItems, toolbarActions, type MessageDefaultAction } from './actions';
import { useMessageActionList, type RowActionContext } from './useMessageActionList';

// The actions of a hovered row on pointer devices (the toolbar), or of a row that asks for them to stay (the action
// bar): "Add reaction", the row's main entries, then "More" with the whole menu.

export interface MessageToolbarProps {
  ctx: RowActionContext;
  /** "Add reaction" is offered (the toolbar: only while the message has no reactions yet). */
  canAddReaction: boolean;
  /** A menu or popover of the toolbar is open: the toolbar stays while it is. */
  onActiveChange?: (active: boolean) => void;
  /** The action bar's entries instead of the toolbar's. */
  variant?: 'toolbar' | 'bar';
}

function ButtonFace({ icon }: { icon: MessageDefaultAction['icon'] }) {
  return (
    <View style={{ width: space(7), height: space(7), alignItems: 'center', justifyContent: 'center' }}>
      <Icon name={icon ?? 'overflow-2'} size="small" intent={icon === 'check' ? 'success' : 'secondary'} />
    </View>
  );
}

function ToolbarButton({ action }: { action: MessageDefaultAction }) {
  const theme = useTheme();
  const key = action.key ?? action.label;
  return (
    <Tooltip content={action.label}>
      <Pressable
        testID={`message-action-${key}`}
        accessibilityRole="button"
        accessibilityLabel={action.label}
        onPress={action.onSelect}
        style={(s) => ({
          borderRadius: px(theme.borderRadius.xsmall),
          backgroundColor: (s as { hovered?: boolean }).hovered ? theme.color.gray[10] : 'transparent',
        })}
      >
        <ButtonFace icon={action.icon} />
      </Pressable>
    </Tooltip>
  );
}

export function MessageToolbar({ ctx, canAddReaction, onActiveChange, variant = 'toolbar' }: MessageToolbarProps) {
  const theme = useTheme();
  const { message, roomId } = ctx;
  const actions = useMessageActionList(ctx);
  const [menuOpen, setMenuOpen] = useState(false);
  const [reacting, setReacting] = useState(false);
  const setMenu = (open: boolean) => {
    setMenuOpen(open);
    onActiveChange?.(open || reacting);
  };
  const setReact = (open: boolean) => {
    setReacting(open);
    onActiveChange?.(open || menuOpen);
  };
  const main = variant === 'bar' ? actionBarActions(actions) : toolbarActions(actions);
  const bar = variant === 'bar';
  return (
    <View
      testID={bar ? `message-action-bar-${message.id}` : `message-actions-${message.id}`}
      role="toolbar"
      accessibilityLabel={t('chat.message.actions', 'Message actions')}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: 2,
        padding: 2,
        alignSelf: bar ? 'flex-start' : undefined,
        borderRadius: px(theme.borderRadius.small),
        borderWidth: bar ? 0 : px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: bar ? 'transparent' : theme.background,
        boxShadow: bar ? undefined : theme.boxShadow.menu,
      }}
    >
      {canAddReaction ? (
        <Tooltip content={t('chat.message.addReaction', 'Add reaction')} isOpen={reacting ? false : undefined}>
          <View>
            <AddReaction message={message} roomId={roomId} onOpenChange={setReact} trigger={<ButtonFace icon="face-happy" />} testID={`message-action-add-reaction`} />
          </View>
        </Tooltip>
      ) : null}
      {main.map((action) => (
        <ToolbarButton key={action.key ?? action.label} action={action} />
      ))}
      {hasMenuEntries(actions) ? (
        <Tooltip content={t('chat.message.more', 'More')} isOpen={menuOpen ? false : undefined}>
          <View testID="message-action-more">
            <DropdownMenu open={menuOpen} onOpenChange={setMenu} align="end" accessibilityLabel={t('chat.message.more', 'More')} items={toMenuItems(actions)} trigger={<ButtonFace icon="overflow-2" />} />
          </View>
        </Tooltip>
      ) : null}
    </View>
  );
}

/** The action bar, for rows that show their actions without a hover. */
export function MessageActionBar({ ctx, canAddReaction }: Pick<MessageToolbarProps, 'ctx' | 'canAddReaction'>) {
  return <MessageToolbar ctx={ctx} canAddReaction={canAddReaction} variant="bar" />;
}
