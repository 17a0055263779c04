import React, { useCallback, useRef } from 'react';
import { ScrollView, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { BorderedHeader, HeaderTrailingButton } from '@/components/Layout/Header';
import { t } from '@/lib/i18n';
import { useRoomFacts, useRoomInstructions, useRoomMemory } from '@/lib/shared-context';
import { space, useTheme } from '@/lib/theme';

import { FactsEditor } from './FactsEditor';
import { InstructionsEditor } from './InstructionsEditor';
import { MemoryTree } from './MemoryTree';
import { Section } from './parts';

export interface RoomContextPanelProps {
  roomId: string;
  inSheet?: boolean;
  onClose: () => void;
  onBusyChange?: (busy: boolean) => void;
}

/** The room's context panel: its instructions, facts and memory. */
export function RoomContextPanel({ roomId, onClose, onBusyChange }: RoomContextPanelProps) {
  const theme = useTheme();
  // Each editor saves on its own; the panel is busy while any of them is.
  const savingCount = useRef(0);
  const onSavingChange = useCallback(
    (saving: boolean) => {
      savingCount.current = Math.max(0, savingCount.current + (saving ? 1 : -1));
      onBusyChange?.(savingCount.current > 0);
    },
    [onBusyChange],
  );
  const instructions = useRoomInstructions(roomId);
  const facts = useRoomFacts(roomId);
  const memory = useRoomMemory(roomId);
  const record = instructions.data ?? facts.data;
  const beforeFirstMessage = !!record && record.hasMessages === false;
  const canEdit = !!record && record.canEdit !== false && !beforeFirstMessage;
  const note = beforeFirstMessage ? t('settings:roomContext.beforeFirstMessage', 'You can add instructions and facts after the first message.') : undefined;

  return (
    <View testID="room-context-panel" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      {/* The same header as the room's, so the panel's title lines up with the room title beside it. */}
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {t('settings:roomContext.title', 'Room context')}
        </Text>
        <HeaderTrailingButton leftIcon="x" hideLabel label={t('settings:roomContext.close', 'Close')} onPress={onClose} testID="room-context-close" />
      </BorderedHeader>
      <ScrollView contentContainerStyle={{ gap: space(3), padding: space(4) }}>
        <Caption>{beforeFirstMessage ? note : t('settings:roomContext.notice', 'Saving posts a notice in the room that all members see.')}</Caption>
        <InstructionsEditor
          target={{ scope: 'room', roomId, kind: 'instructions' }}
          title={t('settings:context.instructions', 'Instructions')}
          canEdit={canEdit}
          onSavingChange={onSavingChange}
          testID="room-instructions"
        />
        <FactsEditor target={{ scope: 'room', roomId, kind: 'facts' }} title={t('settings:context.facts', 'Facts')} canEdit={canEdit} onSavingChange={onSavingChange} testID="room-facts" />
        <Section title={t('settings:context.memory', 'Memory')}>
          <MemoryTree nodes={memory.data?.nodes} isLoading={memory.isLoading} failed={!!memory.error} onRetry={() => void memory.refetch()} updatedAt={memory.data?.updatedAt} />
        </Section>
      </ScrollView>
    </View>
  );
}
