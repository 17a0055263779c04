import React, { useEffect, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { Body, Caption, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useScreenSm } from '@/lib/theme/breakpoints';
import { useTheme } from '@/lib/theme/useTheme';

import { DesktopDownloadLink } from './LoginScreen';
import { ProductMark, SignInCard } from './SignInCard';

export const LOGIN_FORM_ID = 'cvr-login-form';

/** The public start page: the pitch beside the sign-in card. */
export default function LandingPage() {
  const theme = useTheme();
  const small = useScreenSm();
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => () => setScrolled(false), []);

  const points = [
    t('landing.point.threads', 'Threads, channels and direct messages where people and agents work side by side.'),
    t('landing.point.sessions', 'Agent sessions that run tasks and hand back documents, slides and code.'),
    t('landing.point.shared', 'One shared history for the whole team, searchable from anywhere.'),
  ];

  return (
    <ScrollView
      style={{ flex: 1, backgroundColor: theme.panel.main }}
      onScroll={(e) => setScrolled(e.nativeEvent.contentOffset.y > 8)}
      scrollEventThrottle={32}
      contentContainerStyle={{ flexGrow: 1 }}
    >
      <View
        style={{
          flexDirection: 'row',
          alignItems: 'center',
          gap: 10,
          paddingHorizontal: 24,
          height: 64,
          borderBottomWidth: 1,
          borderBottomColor: scrolled ? theme.border.subtle : 'transparent',
        }}
      >
        <ProductMark size={28} />
        <Text size="large" weight="bold">
          Corvessa
        </Text>
      </View>
      <View
        style={{
          flex: 1,
          flexDirection: small ? 'column' : 'row',
          alignItems: 'center',
          justifyContent: 'center',
          gap: small ? 40 : 80,
          paddingHorizontal: 24,
          paddingVertical: 48,
        }}
      >
        <View style={{ maxWidth: 480, gap: 20 }}>
          <Text role="heading" aria-level={1} weight="bold" style={{ fontSize: small ? 32 : 44, lineHeight: small ? 38 : 52 }}>
            {t('landing.hero', 'Your team and AI. One shared thread.')}
          </Text>
          <Body intent="secondary" style={{ fontSize: 17, lineHeight: 26 }}>
            {t('landing.pitch', 'Corvessa is a shared workspace where your team and AI agents talk, plan and build together.')}
          </Body>
          <View style={{ gap: 10 }}>
            {points.map((point) => (
              <View key={point} style={{ flexDirection: 'row', gap: 10, alignItems: 'flex-start' }}>
                <View style={{ width: 6, height: 6, borderRadius: 3, marginTop: 8, backgroundColor: theme.color.purple[60] }} />
                <Body style={{ flex: 1 }}>{point}</Body>
              </View>
            ))}
          </View>
          <View style={{ alignItems: 'flex-start' }}>
            <DesktopDownloadLink />
          </View>
        </View>
        <View
          nativeID={LOGIN_FORM_ID}
          style={{
            width: '100%',
            maxWidth: 440,
            padding: 32,
            borderRadius: 16,
            borderWidth: 1,
            borderColor: theme.border.subtle,
            backgroundColor: theme.panel.card,
            boxShadow: '0 20px 60px rgba(20, 20, 40, 0.08)',
          } as never}
        >
          <SignInCard />
        </View>
      </View>
      <View style={{ paddingVertical: 20, alignItems: 'center' }}>
        <Caption>{t('landing.footer', '© Corvessa')}</Caption>
      </View>
    </ScrollView>
  );
}
