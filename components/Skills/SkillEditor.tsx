import React, { useEffect, useRef, useState } from 'react';
import { View } from 'react-native';

import { Caption, Code, Error as ErrorText, Loader, SButton, Subtitle, Text } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import {
  ESkillOwnerType,
  ESkillVisibility,
  copySkillToWorkspace,
  deleteSkill,
  publishSkill,
  restoreSkillVersion,
  runtimeSkillName,
  saveSkillDraft,
  skillContentBytes,
  skillContentProblem,
  skillErrorMessage,
  updateSkillSettings,
  useRefreshSkills,
  useSkill,
  type Skill,
} from '@/lib/skills';
import { space } from '@/lib/theme';

import { ConfirmDialog, type ConfirmRequest } from './ConfirmDialog';
import { SkillVersions } from './SkillVersions';
import { ContentInput } from './ContentInput';
import { contentProblemText, contentSizeText, publishedContent, skillStatusText, withoutFrontmatter } from './texts';

export interface SkillEditorProps {
  ownerType: ESkillOwnerType;
  workspaceId: string | null;
  workspaceName: string;
  skillId: string;
  canEdit: boolean;
  /** May copy a personal skill into the workspace's skills. */
  canCopyToWorkspace: boolean;
  onClose: () => void;
}

/** One skill: its draft in an editor (or its content, read-only), its versions and its settings. */
export function SkillEditor(props: SkillEditorProps) {
  const { ownerType, workspaceId, skillId, onClose } = props;
  const query = useSkill(ownerType, workspaceId, skillId);
  return (
    <View testID="skill-editor" style={{ gap: space(3) }}>
      <View style={{ flexDirection: 'row' }}>
        <SButton testID="skill-editor-back" size="small" variant="ghost" leftIcon="arrow-left" label={t('settings.skills.back', 'All skills')} onPress={onClose} />
      </View>
      {query.data ? (
        <LoadedEditor {...props} skill={query.data} />
      ) : query.isError ? (
        <View style={{ gap: space(2), alignItems: 'flex-start' }}>
          <ErrorText>{skillErrorMessage(query.error)}</ErrorText>
          <SButton size="small" label={t('settings.skills.retry', 'Try again')} onPress={() => void query.refetch()} />
        </View>
      ) : (
        <Loader />
      )}
    </View>
  );
}

function LoadedEditor({ skill, ownerType, workspaceId, workspaceName, canEdit, canCopyToWorkspace, onClose }: SkillEditorProps & { skill: Skill }) {
  const refresh = useRefreshSkills(ownerType, workspaceId);
  const saved = skill.draft?.content ?? publishedContent(skill) ?? '';
  const [text, setText] = useState(saved);
  // The saved draft the editor last followed: a reload moves an untouched editor along with it.
  const base = useRef(saved);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  const [preview, setPreview] = useState(!canEdit);

  useEffect(() => {
    if (saved === base.current) return;
    setText((current) => (current === base.current ? saved : current));
    base.current = saved;
  }, [saved]);

  const archived = !!skill.archivedAt;
  const editable = canEdit && !archived;
  const dirty = text !== saved;
  const problem = skillContentProblem(text, skill.name);
  const published = publishedContent(skill);
  const canPublish = editable && !dirty && !!skill.draft && skill.draft.content !== published && !problem;

  const run = async (action: () => Promise<unknown>, after?: () => void) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await action();
      after?.();
    } catch (failure) {
      setError(skillErrorMessage(failure));
    } finally {
      setBusy(false);
      void refresh();
    }
  };
  const ask = (request: ConfirmRequest) => setConfirm(request);
  /** A setting that asks first; its label is the confirmation's too. */
  const askFirst = ({ testID, label, intent, ...request }: Omit<ConfirmRequest, 'confirmLabel'> & { testID?: string; label: string; intent?: 'error' }) => (
    <SButton testID={testID} size="small" variant="outline" intent={intent} label={label} disabled={busy} onPress={() => ask({ ...request, confirmLabel: label })} />
  );

  const saveDraft = () =>
    run(async () => {
      const reply = await saveSkillDraft(ownerType, workspaceId, skill.skillId, text, skill.updatedAt);
      base.current = reply?.draft?.content ?? text;
    });
  const publish = () => run(() => publishSkill(ownerType, workspaceId, skill.skillId, skill.updatedAt));
  const settings = (change: Parameters<typeof updateSkillSettings>[3]) => run(() => updateSkillSettings(ownerType, workspaceId, skill.skillId, change, skill.updatedAt));

  const personal = ownerType === ESkillOwnerType.Personal;
  const global = personal && !skill.workspaceId;
  const allRuns = skill.visibility === ESkillVisibility.AllRuns;

  return (
    <View style={{ gap: space(4) }}>
      <View style={{ gap: space(1) }}>
        <Subtitle testID="skill-editor-name">{skill.name}</Subtitle>
        <Code testID="skill-runtime-name">{runtimeSkillName(skill)}</Code>
        <Caption testID="skill-editor-status">{skillStatusText(skill)}</Caption>
        {personal ? (
          <Caption>
            {global
              ? t('settings.skills.scope.global', 'Available in all your workspaces')
              : t('settings.skills.scope.workspace', 'Available only in {{workspace}}', { workspace: workspaceName })}
            {' · '}
            {allRuns ? t('settings.skills.audience.allRuns', 'Allowed in all runs') : t('settings.skills.audience.private', 'Only in private conversations')}
          </Caption>
        ) : null}
      </View>

      {canEdit ? (
        <View style={{ flexDirection: 'row', gap: space(2) }}>
          <SButton size="xsmall" variant={preview ? 'ghost' : 'outline'} label={t('settings.skills.tab.edit', 'Edit')} onPress={() => setPreview(false)} />
          <SButton testID="skill-preview-tab" size="xsmall" variant={preview ? 'outline' : 'ghost'} label={t('settings.skills.tab.preview', 'Preview')} onPress={() => setPreview(true)} />
        </View>
      ) : null}

      {preview ? (
        <View testID="skill-preview">
          <Markdown content={withoutFrontmatter(text)} withoutImages />
        </View>
      ) : (
        <View style={{ gap: space(1) }}>
          <ContentInput testID="skill-editor-content" value={text} onChangeText={setText} editable={editable && !busy} />
          <Caption>{contentSizeText(skillContentBytes(text))}</Caption>
          {problem ? <ErrorText testID="skill-content-problem">{contentProblemText(problem, skill.name)}</ErrorText> : null}
        </View>
      )}

      {editable ? (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2), alignItems: 'center' }}>
          <SButton testID="skill-save-draft" size="small" intent="primary" label={t('settings.skills.saveDraft', 'Save draft')} disabled={!dirty || !!problem || busy} loading={busy} onPress={() => void saveDraft()} />
          <SButton testID="skill-publish" size="small" variant="outline" label={t('settings.skills.publish', 'Publish saved draft')} disabled={!canPublish || busy} onPress={() => void publish()} />
          {dirty ? <Caption>{t('settings.skills.unsaved', 'Unsaved changes: save the draft before publishing.')}</Caption> : null}
        </View>
      ) : null}

      {error ? <ErrorText testID="skill-editor-error">{error}</ErrorText> : null}

      <SkillVersions
        skill={skill}
        canRestore={editable && !busy}
        onRestore={(version) =>
          ask({
            title: t('settings.skills.restore.title', 'Restore version {{version}} to the draft?', { version }),
            description: t('settings.skills.restore.description', 'The current draft is replaced by this version. Published versions stay as they are.'),
            confirmLabel: t('settings.skills.restore.confirm', 'Restore to draft'),
            run: () => void run(() => restoreSkillVersion(ownerType, workspaceId, skill.skillId, version, skill.updatedAt)),
          })
        }
      />

      {canEdit ? (
        <View style={{ gap: space(2) }}>
          <Text weight="medium">{t('settings.skills.settingsTitle', 'Settings')}</Text>
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
            {personal && !archived ? (
              global ? (
                <SButton size="small" variant="outline" label={t('settings.skills.restrictWorkspace', 'Restrict to this workspace')} disabled={busy || !workspaceId} onPress={() => void settings({ workspaceId: workspaceId! })} />
              ) : (
                askFirst({
                  label: t('settings.skills.makeGlobal', 'Make global'),
                  title: t('settings.skills.makeGlobalTitle', 'Make this skill global?'),
                  description: t('settings.skills.makeGlobalDescription', 'Your runs in every workspace you belong to can load it, not only in {{workspace}}.', { workspace: workspaceName }),
                  run: () => void settings({ global: true }),
                })
              )
            ) : null}
            {!archived ? (
              allRuns ? (
                <SButton size="small" variant="outline" label={t('settings.skills.restrictPrivate', 'Restrict to private conversations')} disabled={busy} onPress={() => void settings({ visibility: ESkillVisibility.Private })} />
              ) : (
                askFirst({
                  label: t('settings.skills.allowAllRuns', 'Allow in all runs'),
                  title: t('settings.skills.allowAllRunsTitle', 'Allow this skill in all runs?'),
                  description: t('settings.skills.allowAllRunsDescription', 'Runs in shared rooms can load it too, and what it says may show in answers other people read.'),
                  run: () => void settings({ visibility: ESkillVisibility.AllRuns }),
                })
              )
            ) : null}
            {personal && canCopyToWorkspace && workspaceId && skill.publishedVersion && !archived ? (
              askFirst({
                testID: 'skill-copy-to-workspace',
                label: t('settings.skills.copy', 'Copy to workspace'),
                title: t('settings.skills.copyTitle', 'Copy this skill to {{workspace}}?', { workspace: workspaceName }),
                description: t('settings.skills.copyDescription', 'Version {{version}} becomes a workspace skill that everyone in the workspace can use.', { version: skill.publishedVersion }),
                run: () => void run(() => copySkillToWorkspace(skill.skillId, workspaceId, skill.publishedVersion!)),
              })
            ) : null}
            {!archived ? (
              askFirst({
                label: t('settings.skills.archive', 'Archive'),
                title: t('settings.skills.archiveTitle', 'Archive this skill?'),
                description: t('settings.skills.archiveDescription', 'Runs stop loading it and it can no longer be edited or published.'),
                destructive: true,
                run: () => void settings({ archive: true }),
              })
            ) : null}
            {askFirst({
              testID: 'skill-delete',
              label: t('settings.skills.delete', 'Delete'),
              intent: 'error',
              title: t('settings.skills.deleteTitle', 'Delete this skill?'),
              description: t('settings.skills.deleteDescription', 'The skill, its draft and every version are removed. This can’t be undone.'),
              destructive: true,
              run: () => void run(() => deleteSkill(ownerType, workspaceId, skill.skillId, skill.updatedAt), onClose),
            })}
          </View>
        </View>
      ) : null}
      <ConfirmDialog request={confirm} onClose={() => setConfirm(null)} />
    </View>
  );
}
