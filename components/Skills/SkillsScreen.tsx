import React, { useState } from 'react';
import { View } from 'react-native';

import { Body, EmptyState, Error as ErrorText, Loader, SButton } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { SettingsPage } from '@/components/Settings/SettingsPage';
import { t } from '@/lib/i18n';
import { ESkillOwnerType, canEditSkills, skillErrorMessage, useRefreshSkills, useSkillsStatus, type Skill } from '@/lib/skills';
import { space } from '@/lib/theme';

import { CreateSkillDialog } from './CreateSkillDialog';
import { SkillEditor } from './SkillEditor';
import { SkillSection } from './SkillSection';

const isManagerRole = (role: string | undefined) => ['OWNER', 'ADMIN'].includes((role ?? '').toUpperCase());

function createTitle(ownerType: ESkillOwnerType): string {
  if (ownerType === ESkillOwnerType.Personal) return t('settings.skills.create.personal', 'New personal skill');
  if (ownerType === ESkillOwnerType.Workspace) return t('settings.skills.create.workspace', 'New workspace skill');
  return t('settings.skills.create.platform', 'New platform skill');
}

interface Open {
  ownerType: ESkillOwnerType;
  skillId: string;
}

/** /settings/skills: personal, workspace and platform skills, and the editor of the one opened. */
export function SkillsScreen() {
  const status = useSkillsStatus();
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id ?? null;
  const workspaceName = workspace?.name ?? '';
  const rights = { isWorkspaceManager: isManagerRole(workspace?.role), operator: status.data?.operator === true };
  const [open, setOpen] = useState<Open | null>(null);
  const [creating, setCreating] = useState<ESkillOwnerType | null>(null);
  const refreshCreated = useRefreshSkills(creating ?? ESkillOwnerType.Personal, workspaceId);

  const title = t('settings.skills.title', 'Skills');
  let body: React.ReactNode;
  if (status.isPending) body = <Loader />;
  else if (status.isError) {
    body = (
      <View style={{ gap: space(2), alignItems: 'flex-start' }}>
        <ErrorText>{skillErrorMessage(status.error)}</ErrorText>
        <SButton size="small" label={t('settings.skills.retry', 'Try again')} onPress={() => void status.refetch()} />
      </View>
    );
  } else if (!status.data.enabled) {
    body = (
      <View testID="skills-disabled">
        <EmptyState icon="info" title={t('settings.skills.disabled', 'Custom skills are not enabled.')} />
      </View>
    );
  } else if (open) {
    body = (
      <SkillEditor
        key={`${open.ownerType}:${open.skillId}`}
        ownerType={open.ownerType}
        workspaceId={workspaceId}
        workspaceName={workspaceName}
        skillId={open.skillId}
        canEdit={canEditSkills(open.ownerType, rights)}
        canCopyToWorkspace={rights.isWorkspaceManager}
        onClose={() => setOpen(null)}
      />
    );
  } else {
    const sections: [ESkillOwnerType, string][] = [
      [ESkillOwnerType.Personal, t('settings.skills.personal.description', 'Only you can use these. Publish a draft to load it in your runs.')],
      [
        ESkillOwnerType.Workspace,
        t('settings.skills.workspace.description', 'Shared with everyone in {{workspace}}. Only workspace owners and admins can edit them.', { workspace: workspaceName }),
      ],
      [ESkillOwnerType.Platform, t('settings.skills.platform.description', 'Provided by Corvessa to every workspace.')],
    ];
    body = (
      <>
        <Body intent="secondary">
          {t('settings.skills.intro', 'Skills are instructions the assistant loads when a task calls for them. Rooms choose which shared skills they load.')}
        </Body>
        {sections
          .filter(([ownerType]) => ownerType !== ESkillOwnerType.Workspace || !!workspaceId)
          .map(([ownerType, description]) => (
            <SkillSection
              key={ownerType}
              ownerType={ownerType}
              workspaceId={workspaceId}
              description={description}
              canEdit={canEditSkills(ownerType, rights)}
              onOpen={(skill: Skill) => setOpen({ ownerType, skillId: skill.skillId })}
              onCreate={() => setCreating(ownerType)}
            />
          ))}
      </>
    );
  }

  return (
    <SettingsPage title={title} testID="skills-screen">
      {body}
      {creating ? (
        <CreateSkillDialog
          ownerType={creating}
          workspaceId={workspaceId}
          title={createTitle(creating)}
          onClose={() => setCreating(null)}
          onCreated={(skill) => {
            void refreshCreated();
            setCreating(null);
            setOpen({ ownerType: skill.ownerType, skillId: skill.skillId });
          }}
        />
      ) : null}
    </SettingsPage>
  );
}
