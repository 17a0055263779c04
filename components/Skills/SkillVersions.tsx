import React from 'react';
import { View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import type { Skill } from '@/lib/skills';
import { px, space, useTheme } from '@/lib/theme';

/** Published versions, newest first; each can be put back into the draft. */
export function SkillVersions({ skill, canRestore, onRestore }: { skill: Skill; canRestore: boolean; onRestore: (version: number) => void }) {
  const theme = useTheme();
  const formatters = useDatetimeFormatters();
  const versions = [...(skill.versions ?? [])].sort((a, b) => b.version - a.version);
  return (
    <View testID="skill-versions" style={{ gap: space(2) }}>
      <Text weight="medium">{t('settings.skills.versions', 'Version history')}</Text>
      {versions.length === 0 ? <Caption>{t('settings.skills.noVersions', 'Nothing published yet.')}</Caption> : null}
      {versions.map((version) => (
        <View
          key={version.version}
          testID={`skill-version-${version.version}`}
          style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(1), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}
        >
          <View style={{ flex: 1 }}>
            <Text>
              {version.version === skill.publishedVersion
                ? t('settings.skills.versionCurrent', 'Version {{version}} (published)', { version: version.version })
                : t('settings.skills.version', 'Version {{version}}', { version: version.version })}
            </Text>
            {version.publishedAt ? <Caption>{formatters.formatTimestampToDateAndTime(version.publishedAt)}</Caption> : null}
          </View>
          {canRestore ? <SButton size="xsmall" variant="ghost" label={t('settings.skills.restore.confirm', 'Restore to draft')} onPress={() => onRestore(version.version)} /> : null}
        </View>
      ))}
    </View>
  );
}
