import React from 'react';
import { Pressable, View } from 'react-native';

import { Body, Caption, Code, Error as ErrorText, Loader, SButton, Subtitle, Text } from '@/components/kit';
import { SettingsCard } from '@/components/Settings/SettingsPage';
import { t } from '@/lib/i18n';
import { runtimeSkillName, skillErrorMessage, useSkills, type ESkillOwnerType, type Skill } from '@/lib/skills';
import { getPressableStyle, px, space, useTheme } from '@/lib/theme';

import { ownerTitle, skillStatusText } from './texts';

export interface SkillSectionProps {
  ownerType: ESkillOwnerType;
  workspaceId: string | null;
  description: string;
  canEdit: boolean;
  onOpen: (skill: Skill) => void;
  onCreate: () => void;
}

function SkillRow({ skill, onPress }: { skill: Skill; onPress: () => void }) {
  const theme = useTheme();
  return (
    <Pressable
      testID={`skill-row-${skill.name}`}
      accessibilityRole="button"
      onPress={onPress}
      style={(state) => ({
        padding: space(3),
        gap: space(1),
        borderRadius: px(theme.borderRadius.medium),
        opacity: skill.archivedAt ? 0.6 : 1,
        ...getPressableStyle(theme, state as { hovered?: boolean; pressed?: boolean }),
      })}
    >
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', alignItems: 'baseline', gap: space(2) }}>
        <Text weight="medium">{skill.name}</Text>
        <Code style={{ fontSize: px(theme.fontSize.xsmall) }}>{runtimeSkillName(skill)}</Code>
      </View>
      {skill.description ? <Body intent="secondary" numberOfLines={2}>{skill.description}</Body> : null}
      <Caption>{skillStatusText(skill)}</Caption>
    </Pressable>
  );
}

/** The skills of one owner, with "New skill" for those who may edit them. */
export function SkillSection({ ownerType, workspaceId, description, canEdit, onOpen, onCreate }: SkillSectionProps) {
  const query = useSkills(ownerType, workspaceId);
  const skills = query.data ?? [];
  return (
    <SettingsCard testID={`skills-section-${ownerType.toLowerCase()}`}>
      <View style={{ flexDirection: 'row', alignItems: 'flex-start', gap: space(3) }}>
        <View style={{ flex: 1, gap: space(1) }}>
          <Subtitle>{ownerTitle(ownerType)}</Subtitle>
          <Caption>{description}</Caption>
        </View>
        {canEdit ? <SButton testID={`skills-new-${ownerType.toLowerCase()}`} size="small" variant="outline" leftIcon="plus" label={t('settings.skills.new', 'New skill')} onPress={onCreate} /> : null}
      </View>
      {query.isPending ? (
        <Loader size="small" />
      ) : query.isError ? (
        <View style={{ gap: space(2), alignItems: 'flex-start' }}>
          <ErrorText>{skillErrorMessage(query.error)}</ErrorText>
          <SButton size="small" label={t('settings.skills.retry', 'Try again')} onPress={() => void query.refetch()} />
        </View>
      ) : skills.length === 0 ? (
        <Caption>{t('settings.skills.empty', 'No skills yet.')}</Caption>
      ) : (
        <View>
          {skills.map((skill) => (
            <SkillRow key={skill.skillId} skill={skill} onPress={() => onOpen(skill)} />
          ))}
        </View>
      )}
    </SettingsCard>
  );
}
