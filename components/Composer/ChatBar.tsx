import React, { useState, type ReactNode } from 'react';
import { View, type LayoutChangeEvent } from 'react-native';

import { SButton } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { DropdownMenu, Tooltip, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

// The bar under a conversation: accessories above (edit header, attachments), the suggestion popover over it, and
// one row with the attach button, the input, the formatting and expand toggles and the send button.

export interface ChatBarProps {
  input: ReactNode;
  /** Above the row, inside the bar's border: the edit header, the attachment strip. */
  accessories?: ReactNode;
  /** Floats above the bar (mentions, slash entries). */
  suggestionPopover?: ReactNode;
  /** Under the bar: the broadcast toggle of a thread. */
  footer?: ReactNode;
  onSend: () => void;
  canSend: boolean;
  isSending?: boolean;
  isEditing?: boolean;
  onAttach?: () => void;
  /** More than one way to attach (files, folders) makes the attach button a menu. */
  uploadMenuItems?: MenuItem[];
  attachDisabled?: boolean;
  /** The formatting toggle shows in the rich mode. */
  formatting?: { on: boolean; onToggle: () => void } | null;
  expand?: { expanded: boolean; onToggle: () => void } | null;
  /** The switch between the rich editor and the Markdown field. */
  mode?: { rich: boolean; canSwitch: boolean; onSwitch: () => void } | null;
  /** Beside the send button: the model and effort pickers, the dictation button. */
  pickers?: ReactNode;
  dictation?: ReactNode;
  focused?: boolean;
  disabled?: boolean;
}

/** Below this width the field beside the attach, picker, dictation and send buttons gets too narrow to type in. */
const NARROW_BAR_WIDTH = 560;

export function ChatBar({
  input,
  accessories,
  suggestionPopover,
  footer,
  onSend,
  canSend,
  isSending,
  isEditing,
  onAttach,
  uploadMenuItems,
  attachDisabled,
  formatting,
  expand,
  mode,
  pickers,
  dictation,
  focused,
  disabled,
}: ChatBarProps) {
  const theme = useTheme();
  // On a phone, or in a narrow pane such as a thread beside the room, the pickers get a row of their own under
  // the field, which keeps its width.
  const [barWidth, setBarWidth] = useState<number | null>(null);
  const onLayout = (event: LayoutChangeEvent) => setBarWidth(event.nativeEvent.layout.width);
  const pickersBelow = useScreenSm() || (barWidth !== null && barWidth < NARROW_BAR_WIDTH);
  const sendLabel = isEditing ? t('components.messageInput.save', 'Save') : t('components.messageInput.send', 'Send message');
  return (
    <View testID="chat-bar" onLayout={onLayout} style={{ paddingHorizontal: space(4), paddingBottom: space(3), paddingTop: space(1) }}>
      {suggestionPopover ? <View style={{ position: 'relative', zIndex: 10 }}>{suggestionPopover}</View> : null}
      <View
        style={{
          borderWidth: px(theme.borderWidth.thin),
          borderColor: focused ? theme.color.gray[30] : theme.color.gray[20],
          borderRadius: px(theme.borderRadius.medium),
          backgroundColor: disabled ? theme.color.gray[5] : theme.background,
          paddingHorizontal: space(2),
          paddingVertical: space(1),
          gap: space(1),
        }}
      >
        {accessories}
        <View style={{ flexDirection: 'row', alignItems: 'flex-end', gap: space(1) }}>
          {uploadMenuItems && uploadMenuItems.length > 1 && !attachDisabled && !disabled ? (
            <View style={{ paddingBottom: 2 }}>
              <DropdownMenu
                items={uploadMenuItems}
                side="top"
                accessibilityLabel={t('components.messageInput.attach', 'Attach files')}
                trigger={
                  <View testID="composer-attach" style={{ width: 32, height: 32, alignItems: 'center', justifyContent: 'center' }}>
                    <Icon name="plus" size="small" color={theme.text} />
                  </View>
                }
              />
            </View>
          ) : onAttach ? (
            <View style={{ paddingBottom: 2 }}>
              <Tooltip content={t('components.messageInput.attach', 'Attach files')}>
                <SButton
                  testID="composer-attach"
                  variant="ghost"
                  size="small"
                  leftIcon="plus"
                  hideLabel
                  label={t('components.messageInput.attach', 'Attach files')}
                  disabled={attachDisabled || disabled}
                  onPress={onAttach}
                />
              </Tooltip>
            </View>
          ) : null}
          <View style={{ flex: 1, minWidth: 0, paddingHorizontal: space(1) }}>{input}</View>
          {expand ? (
            <View style={{ paddingBottom: 2 }}>
              <SButton
                testID="composer-expand"
                variant="ghost"
                size="small"
                leftIcon={expand.expanded ? 'fullscreen-minimize' : 'fullscreen-maximize'}
                hideLabel
                label={expand.expanded ? t('components.messageInput.collapse', 'Collapse') : t('components.messageInput.expand', 'Expand')}
                onPress={expand.onToggle}
              />
            </View>
          ) : null}
          {mode ? (
            <View style={{ paddingBottom: 2 }}>
              <Tooltip
                content={
                  mode.rich
                    ? t('components.messageInput.switchToMarkdown', 'Edit as Markdown')
                    : t('components.messageInput.switchToRich', 'Edit as rich text')
                }
              >
                <SButton
                  testID="composer-mode"
                  variant="ghost"
                  size="small"
                  leftIcon={mode.rich ? 'markdown' : 'text-string'}
                  hideLabel
                  label={
                    mode.rich
                      ? t('components.messageInput.switchToMarkdown', 'Edit as Markdown')
                      : t('components.messageInput.switchToRich', 'Edit as rich text')
                  }
                  disabled={!mode.canSwitch || disabled}
                  onPress={mode.onSwitch}
                />
              </Tooltip>
            </View>
          ) : null}
          {formatting ? (
            <View style={{ paddingBottom: 2 }}>
              <Tooltip content={t('chats:textFormatting', 'Text formatting')}>
                <SButton
                  testID="composer-formatting"
                  variant="ghost"
                  size="small"
                  leftIcon="rich-text-formatting"
                  hideLabel
                  label={
                    formatting.on
                      ? t('chats:hideFormatting', 'Hide formatting')
                      : t('chats:showFormatting', 'Show formatting')
                  }
                  onPress={formatting.onToggle}
                />
              </Tooltip>
            </View>
          ) : null}
          {pickers && !pickersBelow ? <View style={{ paddingBottom: 2, flexDirection: 'row', alignItems: 'center' }}>{pickers}</View> : null}
          {dictation ? <View style={{ paddingBottom: 2 }}>{dictation}</View> : null}
          <View style={{ paddingBottom: 2 }}>
            <SButton
              testID="composer-send"
              intent="primary"
              size="small"
              circle
              leftIcon={isEditing ? 'check' : 'send-filled'}
              hideLabel
              label={sendLabel}
              disabled={!canSend || disabled}
              loading={isSending}
              onPress={onSend}
            />
          </View>
        </View>
        {pickers && pickersBelow ? <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>{pickers}</View> : null}
      </View>
      {footer}
    </View>
  );
}
