import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import React from 'react';
import { Pressable, View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { Tooltip } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { space, useTheme } from '@/lib/theme';

import { FORMATTING_COMMANDS, formattingState, linkShortcutLabel, shortcutLabel } from './formatting';

function ToolbarButton({ label, icon, active, disabled, onPress, testID }: { label: string; icon: React.ComponentProps<typeof Icon>['name']; active: boolean; disabled: boolean; onPress(): void; testID: string }) {
  const theme = useTheme();
  return (
    <Tooltip content={label}>
      <Pressable
        testID={testID}
        accessibilityRole="button"
        accessibilityLabel={label}
        accessibilityState={{ selected: active, disabled }}
        aria-pressed={active}
        disabled={disabled}
        // Keep the editor's selection: the press must not take focus from it.
        onPressIn={(e) => (e as unknown as { preventDefault?: () => void }).preventDefault?.()}
        onPress={onPress}
        style={(state) => ({
          width: 28,
          height: 28,
          borderRadius: 6,
          alignItems: 'center',
          justifyContent: 'center',
          backgroundColor: active ? theme.color.blue[10] : (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : 'transparent',
        })}
      >
        <Icon name={icon} size="small" color={active ? theme.color.blue[60] : theme.color.gray[60]} />
      </Pressable>
    </Tooltip>
  );
}

/** The nine formatting commands and Link, with their active state. */
export function FormattingToolbar({ editor, disabled, onLink }: { editor: Editor; disabled: boolean; onLink(): void }) {
  const state = useEditorState({ editor, selector: ({ editor: e }) => (e ? formattingState(e) : null) });
  return (
    <View testID="rich-formatting-toolbar" style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1), paddingBottom: space(1) }}>
      {FORMATTING_COMMANDS.map((command) => (
        <ToolbarButton
          key={command.name}
          testID={`rich-format-${command.name}`}
          label={`${command.label()} (${shortcutLabel(command)})`}
          icon={command.icon}
          active={!!state?.[command.stateKey]}
          disabled={disabled}
          onPress={() => command.run(editor)}
        />
      ))}
      <ToolbarButton
        testID="rich-format-link"
        label={`${t('components.richMessageInput.link', 'Link')} (${linkShortcutLabel()})`}
        icon="link"
        active={!!state?.link}
        disabled={disabled}
        onPress={onLink}
      />
    </View>
  );
}
