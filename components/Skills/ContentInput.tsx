import React from 'react';

import { TextArea } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useScreenSm } from '@/lib/theme';

/** The multi-line monospace field a skill's markdown is written in. */
export function ContentInput({ testID, value, onChangeText, editable = true, autoFocus }: { testID: string; value: string; onChangeText: (text: string) => void; editable?: boolean; autoFocus?: boolean }) {
  const small = useScreenSm();
  return (
    <TextArea
      testID={testID}
      accessibilityLabel={t('settings.skills.contentLabel', 'Skill content')}
      value={value}
      onChangeText={onChangeText}
      editable={editable}
      autoFocus={autoFocus}
      autoCapitalize="none"
      autoCorrect={false}
      spellCheck={false}
      mono
      minHeight={small ? 260 : 380}
    />
  );
}
