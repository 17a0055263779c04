import React, { useEffect, useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { Body, Bone, Caption, Error as ErrorText, SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import type { ContextDraft } from '@/lib/shared-context';
import { space } from '@/lib/theme';

import { ConflictBanner, Section } from './parts';

// The frame every context editor shares: a section whose Edit button opens the editing view, the loading and
// failed states, the conflict notice, the draft's error and Save / Cancel.

/** What a context editor's caller says of its section. */
export interface SectionProps {
  title: string;
  description?: string;
  canEdit: boolean;
  /** Why editing is not offered, shown under the saved content. */
  readOnlyNote?: string;
  testID?: string;
  /** Told when a save starts and ends (the panel host keeps a saving panel open). */
  onSavingChange?: (saving: boolean) => void;
}

export interface EditableSectionProps extends SectionProps {
  draft: Pick<ContextDraft<unknown>, 'isLoading' | 'record' | 'reload' | 'saving' | 'error' | 'noticeText' | 'canRestore' | 'restore'>;
  editing: boolean;
  onEdit: () => void;
  onSave: () => void;
  onCancel: () => void;
  /** The editing view's fields. */
  fields: ReactNode;
  /** The saved content. */
  saved: ReactNode;
}

/**
 * The editing state of a section, as EditableSection takes it: a save that went through (or had nothing to send) ends editing, cancelling drops
 * the edit. `resetAfterSave` follows the service's version again after a save; `onStart` prepares the draft.
 */
export function useEditing(draft: Pick<ContextDraft<unknown>, 'save' | 'reset'>, { resetAfterSave = false, onStart }: { resetAfterSave?: boolean; onStart?: () => void } = {}) {
  const [editing, setEditing] = useState(false);
  return {
    editing,
    onEdit: () => {
      setEditing(true);
      onStart?.();
    },
    onSave: async () => {
      const outcome = await draft.save();
      if (outcome !== 'saved' && outcome !== 'unchanged') return;
      if (resetAfterSave) draft.reset();
      setEditing(false);
    },
    onCancel: () => {
      draft.reset();
      setEditing(false);
    },
  };
}

export function EditableSection({ draft, title, description, canEdit, readOnlyNote, editing, onEdit, onSave, onCancel, fields, saved, testID, onSavingChange }: EditableSectionProps) {
  const saving = draft.saving;
  useEffect(() => {
    if (!saving || !onSavingChange) return;
    onSavingChange(true);
    return () => onSavingChange(false);
  }, [saving, onSavingChange]);

  const actions =
    canEdit && !editing && draft.record ? (
      <SButton size="small" variant="outline" label={t('settings:context.edit', 'Edit')} onPress={onEdit} testID={testID && `${testID}-edit`} />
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
          {fields}
          {draft.error ? <ErrorText>{draft.error}</ErrorText> : null}
          <EditActions saving={draft.saving} onSave={onSave} onCancel={onCancel} testID={testID} />
        </View>
      ) : (
        <View style={{ gap: space(2) }}>
          {saved}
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
