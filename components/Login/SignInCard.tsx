import React from 'react';
import { Linking, View } from 'react-native';

import { Icon } from '@/components/kit/icons';
import { Body, Caption, Error as ErrorText, SButton, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useTheme, lineHeightPx, px, sharedTokens, space } from '@/lib/theme';

import { invitationLines } from './invites';
import { useLoginActions, type LoginActionsOptions } from './useLoginActions';

export const CONTENT_COLUMN_MAX_WIDTH = 400;
const TERMS_URL = 'https://corvessa.example/terms';
const PRIVACY_URL = 'https://corvessa.example/privacy';

export function ProductMark({ size = 35 }: { size?: number }) {
  const theme = useTheme();
  return (
    <View
      accessibilityLabel="Corvessa"
      style={{ width: size, height: size, borderRadius: size / 2, backgroundColor: theme.color.purple[60], alignItems: 'center', justifyContent: 'center' }}
    >
      <Icon name="quenmarsh" pixelSize={size * 0.8} color={theme.white} />
    </View>
  );
}

export function SignInCard(props: LoginActionsOptions) {
  const theme = useTheme();
  const actions = useLoginActions(props);
  const signingIn = t('login.signingIn', 'Signing in...');
  const label = (method: string, text: string) => (actions.activeMethod === method ? signingIn : text);
  const providers = [
    { method: 'google', icon: 'google' as const, text: t('login.continueWithGoogle', 'Continue with Google'), run: actions.signInWithGoogle },
    { method: 'apple', icon: 'apple' as const, text: t('login.continueWithApple', 'Continue with Apple'), run: actions.signInWithApple },
  ];

  return (
    <View style={{ width: '100%', maxWidth: CONTENT_COLUMN_MAX_WIDTH, alignSelf: 'center', alignItems: 'center', gap: space(4) }}>
      <ProductMark />
      <Text role="heading" aria-level={1} weight="bold" center style={{ fontSize: px(sharedTokens.fontSize.xxlarge), lineHeight: lineHeightPx('xxlarge', 'xxlarge') }}>
        {t('login.welcome', 'Welcome to Corvessa')}
      </Text>
      {actions.resolved ? (
        <View style={{ alignItems: 'center', gap: space(1) }}>
          {invitationLines(actions.resolved, (key, fallback, values) => t(key, fallback, values)).map((line) => (
            <Body key={line} intent="secondary" center>
              {line}
            </Body>
          ))}
        </View>
      ) : null}
      <View style={{ width: '100%', gap: space(3), marginTop: space(2) }}>
        {providers.map(({ method, icon, text, run }) => (
          <SButton
            key={method}
            block
            variant="outline"
            intent="secondary"
            leftIcon={icon}
            label={label(method, text)}
            disabled={actions.isDisabled}
            onPress={() => void run()}
          />
        ))}
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), marginVertical: space(1) }}>
          <View style={{ flex: 1, height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} />
          <Caption>{t('login.or', 'OR')}</Caption>
          <View style={{ flex: 1, height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} />
        </View>
        <SButton
          block
          intent="primary"
          label={label('email', t('login.continueWithEmail', 'Continue with Email'))}
          disabled={actions.isDisabled}
          onPress={() => void actions.signInWithEmail()}
        />
      </View>
      {!actions.isOnline ? (
        <ErrorText center>{t('login.offline', 'Connect to the internet to sign in.')}</ErrorText>
      ) : !actions.isConfigured ? (
        <ErrorText center role="status">
          {t('login.serviceUnreachable', "Can't reach Corvessa. Trying again…")}
        </ErrorText>
      ) : null}
      <Text center intent="secondary" style={{ fontSize: px(sharedTokens.fontSize.xxsmallplus), lineHeight: lineHeightPx('xxsmallplus', 'xsmallParagraph') }}>
        {t('login.finePrint.start', 'By continuing you agree to our ')}
        <Text intent="secondary" style={{ fontSize: px(sharedTokens.fontSize.xxsmallplus), lineHeight: lineHeightPx('xxsmallplus', 'xsmallParagraph'), textDecorationLine: 'underline' }} accessibilityRole="link" onPress={() => void Linking.openURL(TERMS_URL)}>
          {t('login.finePrint.terms', 'Terms')}
        </Text>
        {t('login.finePrint.and', ' and ')}
        <Text intent="secondary" style={{ fontSize: px(sharedTokens.fontSize.xxsmallplus), lineHeight: lineHeightPx('xxsmallplus', 'xsmallParagraph'), textDecorationLine: 'underline' }} accessibilityRole="link" onPress={() => void Linking.openURL(PRIVACY_URL)}>
          {t('login.finePrint.privacy', 'Privacy Policy')}
        </Text>
        {t('login.finePrint.end', '.')}
      </Text>
    </View>
  );
}
