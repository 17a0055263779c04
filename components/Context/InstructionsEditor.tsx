import React, { useEffect, useState } from 'react';
import { View } from 'react-native';

import { Body, Bone, Caption, Error as ErrorText, SButton, TextArea } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { useContextDraft, type InstructionsTarget } from '@/lib/shared-context';
import { space } from '@/lib/theme';

import { ConflictBanner, Section } from './parts';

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
  const saving = draft.saving;
  useEffect(() => {
    if (!saving || !onSavingChange) return;
    onSavingChange(true);
    return () => onSavingChange(false);
  }, [saving, onSavingChange]);
  const saved = draft.record?.value ?? '';

  const save = async () => {
    const outcome = await draft.save();
    if (outcome === 'saved' || outcome === 'unchanged') setEditing(false);
  };
  const cancel = () => {
    draft.reset();
    setEditing(false);
  };

  const actions =
    canEdit && !editing && draft.record ? (
      <SButton size="small" variant="outline" label={t('settings:context.edit', 'Edit')} onPress={() => setEditing(true)} testID={testID && `${testID}-edit`} />
    ) : null;

  return (
    <Section title={title} description={description} actions={actions} testID={testID}>
      {draft.isLoading ? (
        <Bone width="100%" height={48} />
      ) : !draft.record ? (
        <LoadFailed onRetry={draft.reload} />
      ) : editing ? (
        <View style={{ gap: space(2) }}>
          <ConflictBanner text={draft.noticeText} canRestore={draft.canRestore} onRestore={draft.restore} />
          <TextArea
            minHeight={120}
            value={draft.value}
            onChangeText={draft.setValue}
            editable={!draft.saving}
            placeholder={placeholder ?? t('settings:context.instructionsPlaceholder', 'How the assistant should work here')}
            accessibilityLabel={title}
            testID={testID && `${testID}-input`}
          />
          {draft.error ? <ErrorText>{draft.error}</ErrorText> : null}
          <EditActions saving={draft.saving} onSave={save} onCancel={cancel} testID={testID} />
        </View>
      ) : (
        <View style={{ gap: space(2) }}>
          {saved.trim() ? <Markdown content={saved} withoutImages /> : <Body intent="secondary">{t('settings:context.noInstructions', 'No instructions yet.')}</Body>}
          {!canEdit && readOnlyNote ? <Caption>{readOnlyNote}</Caption> : null}
        </View>
      )}
    </Section>
  );
}

export function EditActions({ saving, onSave, onCancel, testID }: { saving: boolean; onSave: () => void; onCancel: () => void; testID?: string }) {
  return (
    <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: space(2) }}>
      <SButton size="small" variant="outline" label={t('settings:context.cancel', 'Cancel')} onPress={onCancel} disabled={saving} testID={testID && `${testID}-cancel`} />
      <SButton size="small" intent="primary" label={t('settings:context.save', 'Save')} onPress={onSave} loading={saving} testID={testID && `${testID}-save`} />
    </View>
  );
}

export function LoadFailed({ onRetry }: { onRetry: () => void }) {
  return (
    <View style={{ gap: space(2), alignItems: 'flex-start' }}>
      <Body intent="secondary">{t('settings:context.loadFailed', 'Couldn’t load this. Try again.')}</Body>
      <SButton size="small" variant="outline" label={t('settings:context.retry', 'Try again')} onPress={onRetry} />
    </View>
  );
}
