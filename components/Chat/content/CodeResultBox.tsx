import React from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Caption, Code, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

// What a piece of code the agent ran printed: marked "Output" when it succeeded, "Error" otherwise.

export const CODE_RESULT_MAX_HEIGHT = 150;
export const CODE_RESULT_OK = 'OUTCOME_OK';

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export function CodeResultBox({ output, outcome }: { output: string; outcome?: string }) {
  const theme = useTheme();
  const ok = outcome === CODE_RESULT_OK;
  const [copied, setCopied] = React.useState(false);
  React.useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);
  const label = ok ? t('chats:messageContent.output', 'Output') : t('chats:messageContent.error', 'Error');
  return (
    <View
      testID="code-result"
      style={{ borderWidth: 1, borderColor: theme.border.subtle, borderRadius: px(sharedTokens.borderRadius.small), overflow: 'hidden', backgroundColor: theme.color.gray[0] }}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), paddingVertical: space(1), borderBottomWidth: 1, borderColor: theme.border.subtle }}>
        <Icon name={ok ? 'check-circle' : 'x-circle'} size="small" intent={ok ? 'success' : 'error'} />
        <Text size="xsmall" weight="semibold" style={{ flex: 1 }}>
          {label}
        </Text>
        <Pressable
          accessibilityRole="button"
          accessibilityLabel={t('chats:messageContent.copyOutput', 'Copy output')}
          onPress={() => void copyText(output).then((done) => done && setCopied(true))}
          style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(1) }}
        >
          <Icon name="copy-2" size="small" color={theme.secondary} />
          <Caption>{copied ? t('chats:messageContent.copied', 'Copied') : t('chats:messageContent.copy', 'Copy')}</Caption>
        </Pressable>
      </View>
      <ScrollView style={{ maxHeight: CODE_RESULT_MAX_HEIGHT }} contentContainerStyle={{ padding: space(2) }}>
        <Code selectable>{output}</Code>
      </ScrollView>
    </View>
  );
}
