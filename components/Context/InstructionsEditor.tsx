import React, { useState } from 'react';

import { Body, TextArea } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { useContextDraft, type InstructionsTarget } from '@/lib/shared-context';

import { EditableSection } from './EditableSection';

export interface InstructionsEditorProps {
  target: InstructionsTarget;
  title: string;
  description?: string;
  canEdit: boolean;
  /** Why editing is not offered, shown instead of the edit button. */
  readOnlyNote?: string;
  placeholder?: string;
  testID?: string;
  /** Told when a save starts and ends (the panel host keeps a saving panel open). */
  onSavingChange?: (saving: boolean) => void;
}

/** Instructions shown through the safe Markdown view, edited as plain text against their revision. */
export function InstructionsEditor({ target, title, description, canEdit, readOnlyNote, placeholder, testID, onSavingChange }: InstructionsEditorProps) {
  const draft = useContextDraft(target);
  const [editing, setEditing] = useState(false);
  const saved = draft.record?.value ?? '';

  const save = async () => {
    const outcome = await draft.save();
    if (outcome === 'saved' || outcome === 'unchanged') setEditing(false);
  };
  const cancel = () => {
    draft.reset();
    setEditing(false);
  };

  return (
    <EditableSection
      draft={draft}
      title={title}
      description={description}
      canEdit={canEdit}
      readOnlyNote={readOnlyNote}
      editing={editing}
      onEdit={() => setEditing(true)}
      onSave={save}
      onCancel={cancel}
      testID={testID}
      onSavingChange={onSavingChange}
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
