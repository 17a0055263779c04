import React, { useState } from 'react';
import { View } from 'react-native';

import { Caption, Error as ErrorText, SButton, Text } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import type { RoomMeta } from '@/lib/rooms';
import {
  ESkillMode,
  ESkillOwnerType,
  SKILL_MODES,
  setSkillMode,
  setWorkspaceSkillPolicy,
  skillErrorMessage,
  useChannelSkills,
  useSkillsStatus,
  type ChannelSkillEntry,
} from '@/lib/skills';
import { px, space, useTheme } from '@/lib/theme';

import { Section } from './fields';

// The shared skills loaded in the room: each with what the room does with it, its mode (set at once), and for
// workspace owners and admins the workspace-wide switch of a platform skill.

export function skillStateText(state: string): string {
  switch (state) {
    case 'active_auto':
      return t('rooms:settings.skills.state.activeAuto', 'Active: loads when relevant');
    case 'active_always':
      return t('rooms:settings.skills.state.activeAlways', 'Active: loads for every message');
    case 'search_only':
      return t('rooms:settings.skills.state.searchOnly', 'Found by search only');
    case 'off_by_channel':
      return t('rooms:settings.skills.state.offByChannel', 'Off in this room');
    case 'off_by_workspace':
      return t('rooms:settings.skills.state.offByWorkspace', 'Turned off for this workspace');
    case 'unpublished':
      return t('rooms:settings.skills.state.unpublished', 'Not published yet');
    case 'archived':
      return t('rooms:settings.skills.state.archived', 'Archived');
    case 'private_audience':
      return t('rooms:settings.skills.state.privateAudience', 'Limited to private conversations');
    case 'outside_boundary':
      return t('rooms:settings.skills.state.outsideBoundary', 'Not available in this workspace');
    case 'version_unavailable':
      return t('rooms:settings.skills.state.versionUnavailable', 'Published version unavailable');
    default:
      return state;
  }
}

const isWorkspaceManager = (role: string | undefined) => ['OWNER', 'ADMIN'].includes((role ?? '').toUpperCase());

export function RoomSkillsSection({ room, disabled }: { room: RoomMeta; disabled?: boolean }) {
  const { workspace } = useActiveWorkspace();
  const workspaceId = room.workspaceId ?? null;
  const status = useSkillsStatus(!!workspaceId);
  const enabled = status.data?.enabled === true && !!workspaceId;
  const skills = useChannelSkills(room.id, workspaceId, enabled);
  const [pending, setPending] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  if (!enabled) return null;

  const manager = workspace?.id === workspaceId && isWorkspaceManager(workspace?.role) && (workspace as { isBlocked?: boolean } | null)?.isBlocked !== true;
  const list = skills.data;
  const refetch = () => skills.refetch();
  const run = async (key: string, action: () => Promise<unknown>) => {
    setPending(key);
    setError(null);
    try {
      await action();
    } catch (failure) {
      setError(skillErrorMessage(failure));
    } finally {
      setPending(null);
      await refetch();
    }
  };

  return (
    <Section title={t('rooms:settings.skills.title', 'Skills')} caption={t('rooms:settings.skills.caption', 'Choose up to two shared skills to load for every new message. Changes apply immediately.')} testID="room-settings-skills">
      <View style={{ flexDirection: 'row' }}>
        <SButton testID="room-settings-skills-refresh" size="xsmall" variant="outline" intent="secondary" label={t('rooms:settings.skills.refresh', 'Refresh skills')} disabled={disabled} loading={skills.isFetching} onPress={() => void skills.refetch()} />
      </View>
      {list?.notMember ? <Caption>{t('rooms:settings.skills.notMember', 'Workspace skills require active membership in this workspace.')}</Caption> : null}
      {skills.error ? <ErrorText>{skillErrorMessage(skills.error)}</ErrorText> : null}
      {(list?.skills ?? []).map((entry) => (
        <SkillCard
          key={entry.skill.skillId}
          entry={entry}
          canManageModes={!!list?.canManageModes}
          manager={manager}
          busy={pending !== null || !!disabled}
          onMode={(mode) => void run(`mode:${entry.skill.skillId}`, () => setSkillMode(room.id, entry.skill.skillId, mode, entry.updatedAt))}
          onPolicy={(mode) => void run(`policy:${entry.skill.skillId}`, () => setWorkspaceSkillPolicy(workspaceId!, entry.skill.skillId, mode, entry.policyUpdatedAt))}
        />
      ))}
      {error ? <ErrorText testID="room-settings-skills-error">{error}</ErrorText> : null}
    </Section>
  );
}

interface SkillCardProps {
  entry: ChannelSkillEntry;
  canManageModes: boolean;
  manager: boolean;
  busy: boolean;
  onMode: (mode: ESkillMode) => void;
  onPolicy: (mode: ESkillMode) => void;
}

function SkillCard({ entry, canManageModes, manager, busy, onMode, onPolicy }: SkillCardProps) {
  const theme = useTheme();
  const { skill } = entry;
  const archived = !!skill.archivedAt;
  const showModes = canManageModes && skill.ownerType !== ESkillOwnerType.Personal && !archived;
  const modesDisabled = busy || entry.state === 'off_by_workspace';
  const showPolicy = manager && skill.ownerType === ESkillOwnerType.Platform && !archived;
  return (
    <View
      testID={`room-settings-skill-${skill.skillId}`}
      style={{ gap: space(2), padding: space(3), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle }}
    >
      <Text weight="medium">{skill.name}</Text>
      <Caption>{skillStateText(entry.state)}</Caption>
      {showModes ? (
        <View style={{ gap: space(1) }}>
          <Caption>{t('rooms:settings.skills.channelMode', 'Channel mode')}</Caption>
          <View accessibilityRole="radiogroup" style={{ flexDirection: 'row', gap: space(1) }}>
            {SKILL_MODES.map((mode) => (
              <SButton
                key={mode}
                testID={`room-settings-skill-${skill.skillId}-${mode}`}
                size="xsmall"
                variant={entry.mode === mode ? 'solid' : 'outline'}
                intent={entry.mode === mode ? 'primary' : 'secondary'}
                label={mode}
                accessibilityState={{ selected: entry.mode === mode, disabled: modesDisabled }}
                disabled={modesDisabled}
                onPress={() => onMode(mode)}
              />
            ))}
          </View>
        </View>
      ) : null}
      {showPolicy ? (
        <View style={{ flexDirection: 'row' }}>
          {entry.policyUpdatedAt ? (
            <SButton size="xsmall" variant="ghost" label={t('rooms:settings.skills.allow', 'Allow in this workspace')} disabled={busy} onPress={() => onPolicy(ESkillMode.Auto)} />
          ) : (
            <SButton size="xsmall" variant="ghost" intent="error" label={t('rooms:settings.skills.turnOff', 'Turn off across this workspace')} disabled={busy} onPress={() => onPolicy(ESkillMode.Off)} />
          )}
        </View>
      ) : null}
    </View>
  );
}
