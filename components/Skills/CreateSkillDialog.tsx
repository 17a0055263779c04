import React, { useState } from 'react';
import { View } from 'react-native';

import { Caption, Error as ErrorText } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { createSkill, skillContentBytes, skillContentProblem, skillErrorMessage, type ESkillOwnerType, type Skill } from '@/lib/skills';
import { space } from '@/lib/theme';

import { ContentInput } from './ContentInput';
import { contentProblemText, contentSizeText, NEW_SKILL_TEMPLATE } from './texts';

export interface CreateSkillDialogProps {
  ownerType: ESkillOwnerType;
  workspaceId: string | null;
  title: string;
  onClose: () => void;
  onCreated: (skill: Skill) => void;
}

/** A new skill starts as a draft; its frontmatter name becomes the permanent slug. */
export function CreateSkillDialog({ ownerType, workspaceId, title, onClose, onCreated }: CreateSkillDialogProps) {
  const [text, setText] = useState(NEW_SKILL_TEMPLATE);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const problem = skillContentProblem(text);

  const create = async () => {
    if (busy || problem) return;
    setBusy(true);
    setError(null);
    try {
      onCreated(await createSkill(ownerType, workspaceId, text));
    } catch (failure) {
      setError(skillErrorMessage(failure));
      setBusy(false);
    }
  };

  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title} containerStyles={{ width: 640 }}>
      <Modal.Header title={title} description={t('settings.skills.create.description', 'The name in the frontmatter becomes the skill’s permanent name. It stays a draft until you publish it.')} />
      <Modal.Body>
        <View style={{ gap: space(1) }}>
          <ContentInput testID="skill-create-content" value={text} onChangeText={setText} autoFocus />
          <Caption>{contentSizeText(skillContentBytes(text))}</Caption>
          {problem && text !== NEW_SKILL_TEMPLATE ? <ErrorText testID="skill-create-problem">{contentProblemText(problem, null)}</ErrorText> : null}
          {error ? <ErrorText testID="skill-create-error">{error}</ErrorText> : null}
        </View>
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={() => void create()}
        confirmButtonProps={{ testID: 'skill-create-submit', label: t('settings.skills.create.submit', 'Create skill'), disabled: !!problem || busy, loading: busy }}
      />
    </Modal>
  );
}
