import React, { useCallback, useMemo, useState, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';

import { DropdownMenu, Modal } from '@/components/overlays';
import { recordEmojiUse } from '@/lib/emoji';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { currentUserId, hasReacted, useReactions } from '@/lib/reactions';
import { useGetRoomMeta } from '@/lib/rooms';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';
import { space, useUsingTouch } from '@/lib/theme';

import { EmojiPicker } from './EmojiPicker';
import { SHEET_STYLE } from './ReactionsView';

// "Add reaction": the emoji picker in a popover under its button with a pointer, in a sheet on touch screens.
// Choosing an emoji toggles that reaction, remembers it among the recent ones and closes the picker.

export interface AddReactionProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  /** The button's face. */
  trigger: ReactNode;
  /** The picker opened or closed (a toolbar stays while it is open). */
  onOpenChange?: (open: boolean) => void;
  testID?: string;
}

export function useReactionPicker(message: Pick<Message, 'id' | 'reactions'>, roomId: string) {
  const meta = useGetRoomMeta(roomId);
  const activeWorkspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const workspaceId = meta.data?.workspaceId ?? activeWorkspaceId ?? null;
  const userId = currentUserId() ?? null;
  const { handleReactionSelect } = useReactions(message.id, roomId);
  const selected = useMemo(() => new Set(Object.entries(message.reactions ?? {}).filter(([, r]) => hasReacted(r, userId ?? undefined)).map(([emoji]) => emoji)), [message.reactions, userId]);
  const choose = useCallback(
    (emoji: string) => {
      handleReactionSelect(emoji, message.reactions);
      if (userId && workspaceId) recordEmojiUse(userId, workspaceId, emoji);
    },
    [handleReactionSelect, message.reactions, userId, workspaceId],
  );
  return { workspaceId, userId, selected, choose };
}

/** The picker as a bottom sheet, for touch screens. */
export function ReactionPickerSheet({ message, roomId, onClose }: { message: Pick<Message, 'id' | 'reactions'>; roomId: string; onClose: () => void }) {
  const picker = useReactionPicker(message, roomId);
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('chat.reactions.title', 'Reactions')} containerStyles={{ ...SHEET_STYLE, height: '70%' }}>
      <Modal.Header title={t('chat.reactions.title', 'Reactions')} description={t('chat.message.addReaction', 'Add reaction')} onClose={onClose} />
      <View style={{ flex: 1, minHeight: 0, paddingBottom: space(2) }}>
        <EmojiPicker
          fill
          workspaceId={picker.workspaceId}
          userId={picker.userId}
          selected={picker.selected}
          onSelect={(emoji) => {
            picker.choose(emoji);
            onClose();
          }}
        />
      </View>
    </Modal>
  );
}

function PickerPopover({ message, roomId, onDone }: { message: Pick<Message, 'id' | 'reactions'>; roomId: string; onDone: () => void }) {
  const picker = useReactionPicker(message, roomId);
  return (
    <EmojiPicker
      workspaceId={picker.workspaceId}
      userId={picker.userId}
      selected={picker.selected}
      onSelect={(emoji) => {
        picker.choose(emoji);
        onDone();
      }}
    />
  );
}

export function AddReaction({ message, roomId, trigger, onOpenChange, testID }: AddReactionProps) {
  const touch = useUsingTouch();
  const [open, setOpen] = useState(false);
  const change = (next: boolean) => {
    setOpen(next);
    onOpenChange?.(next);
  };
  if (touch) {
    return (
      <>
        <Pressable testID={testID} accessibilityRole="button" accessibilityLabel={t('chat.message.addReaction', 'Add reaction')} onPress={() => change(true)}>
          {trigger}
        </Pressable>
        {open ? <ReactionPickerSheet message={message} roomId={roomId} onClose={() => change(false)} /> : null}
      </>
    );
  }
  return (
    <View testID={testID}>
      <DropdownMenu
        open={open}
        onOpenChange={change}
        align="end"
        accessibilityLabel={t('chat.message.addReaction', 'Add reaction')}
        items={[{ kind: 'custom', key: 'emoji-picker', render: () => <PickerPopover message={message} roomId={roomId} onDone={() => change(false)} /> }]}
        trigger={trigger}
      />
    </View>
  );
}
