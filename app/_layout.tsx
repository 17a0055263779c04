import { Stack } from 'expo-router';

import { LanguageProvider } from '@/lib/i18n';
import { useInitReactQuery } from '@/lib/query';
import { ColorModeProvider } from '@/lib/theme/colorMode';
import { NavigationTheme } from '@/lib/theme/NavigationTheme';
import { ThemeProvider } from '@/lib/theme/ThemeProvider';

export default function RootLayout() {
  useInitReactQuery();
  return (
    <ColorModeProvider>
      <LanguageProvider>
        <NavigationTheme>
          <ThemeProvider>
            <Stack screenOptions={{ headerShown: false }} />
          </ThemeProvider>
        </NavigationTheme>
      </LanguageProvider>
    </ColorModeProvider>
  );
}
