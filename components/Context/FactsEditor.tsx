import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { Body, Caption, SButton, TextArea } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { MAX_EDITED_FACTS, useContextDraft, type ContextFact, type FactsTarget } from '@/lib/shared-context';
import { px, space, useTheme } from '@/lib/theme';

import { EditableSection, useEditing, type SectionProps } from './EditableSection';

export interface FactsEditorProps extends SectionProps {
  target: FactsTarget;
  /** Extra actions beside a saved fact (moving it between private and shared). */
  factActions?: (fact: ContextFact) => ReactNode;
}

/** A list of facts, each shown through the safe Markdown view; edited together and saved against one revision. */
export function FactsEditor({ target, factActions, ...section }: FactsEditorProps) {
  const { testID } = section;
  const theme = useTheme();
  const draft = useContextDraft(target);
  const saved = draft.record?.value ?? [];
  const edit = useEditing(draft, {
    resetAfterSave: true,
    onStart: () => {
      if (!saved.length) draft.addFact('');
    },
  });

  return (
    <EditableSection
      {...section}
      {...edit}
      draft={draft}
      fields={
        <>
          {draft.value.map((fact, index) => (
            <View key={fact.id ?? `new-${index}`} style={{ flexDirection: 'row', alignItems: 'flex-start', gap: space(2) }}>
              <TextArea
                minHeight={40}
                value={fact.text}
                onChangeText={(text) => draft.updateFact(index, text)}
                editable={!draft.saving}
                placeholder={t('settings:context.factPlaceholder', 'Something the assistant should treat as true')}
                accessibilityLabel={t('settings:context.factLabel', 'Fact {{number}}', { number: index + 1 })}
                style={{ flex: 1 }}
                testID={testID && `${testID}-fact-${index}`}
              />
              <SButton
                size="small"
                variant="ghost"
                leftIcon="x"
                hideLabel
                label={t('settings:context.removeFact', 'Remove fact')}
                onPress={() => draft.removeFact(index)}
                disabled={draft.saving}
              />
            </View>
          ))}
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', alignItems: 'center', gap: space(2) }}>
            <SButton
              size="small"
              variant="outline"
              leftIcon="plus"
              label={t('settings:context.addFact', 'Add fact')}
              onPress={() => draft.addFact('')}
              disabled={!draft.canAddFact || draft.saving}
              testID={testID && `${testID}-add`}
            />
            {!draft.canAddFact ? <Caption>{t('settings:context.factLimit', 'At most {{max}} facts can be edited at once.', { max: MAX_EDITED_FACTS })}</Caption> : null}
          </View>
        </>
      }
      saved={
        saved.length ? (
          saved.map((fact, index) => (
            <View
              key={fact.id}
              testID={testID && `${testID}-saved`}
              style={{
                flexDirection: 'row',
                alignItems: 'center',
                gap: space(2),
                paddingTop: index ? space(2) : 0,
                borderTopWidth: index ? px(theme.borderWidth.thin) : 0,
                borderColor: theme.border.subtle,
              }}
            >
              <View style={{ flex: 1 }}>
                <Markdown content={fact.text} compact withoutImages />
                {fact.subject ? <Caption>{fact.subject}</Caption> : null}
              </View>
              {fact.id && factActions ? factActions({ id: fact.id, text: fact.text, subject: fact.subject }) : null}
            </View>
          ))
        ) : (
          <Body intent="secondary">{t('settings:context.noFacts', 'No facts yet.')}</Body>
        )
      }
    />
  );
}
