import React from 'react';

import { Body, TextArea } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { useContextDraft, type InstructionsTarget } from '@/lib/shared-context';

import { EditableSection, useEditing, type SectionProps } from './EditableSection';

export interface InstructionsEditorProps extends SectionProps {
  target: InstructionsTarget;
  placeholder?: string;
}

/** Instructions shown through the safe Markdown view, edited as plain text against their revision. */
export function InstructionsEditor({ target, placeholder, ...section }: InstructionsEditorProps) {
  const { title, testID } = section;
  const draft = useContextDraft(target);
  const edit = useEditing(draft);
  const saved = draft.record?.value ?? '';

  return (
    <EditableSection
      {...section}
      {...edit}
      draft={draft}
      fields={
        <TextArea
          minHeight={120}
          value={draft.value}
          onChangeText={draft.setValue}
          editable={!draft.saving}
          placeholder={placeholder ?? t('settings:context.instructionsPlaceholder', 'How the assistant should work here')}
          accessibilityLabel={title}
          testID={testID && `${testID}-input`}
        />
      }
      saved={saved.trim() ? <Markdown content={saved} withoutImages /> : <Body intent="secondary">{t('settings:context.noInstructions', 'No instructions yet.')}</Body>}
    />
  );
}
