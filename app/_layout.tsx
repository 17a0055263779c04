import { Stack } from 'expo-router';

import { DesktopBridges, DesktopBrowserHandoffBoundary } from '@/components/Desktop';
import { LanguageProvider } from '@/lib/i18n';
import { useInitReactQuery } from '@/lib/query';
import { ColorModeProvider } from '@/lib/theme/colorMode';
import { NavigationTheme } from '@/lib/theme/NavigationTheme';
import { ThemeProvider } from '@/lib/theme/ThemeProvider';

export default function RootLayout() {
  useInitReactQuery();
  return (
    <DesktopBrowserHandoffBoundary>
      <ColorModeProvider>
        <LanguageProvider>
          <NavigationTheme>
            <ThemeProvider>
              <Stack screenOptions={{ headerShown: false }} />
              <DesktopBridges />
            </ThemeProvider>
          </NavigationTheme>
        </LanguageProvider>
      </ColorModeProvider>
    </DesktopBrowserHandoffBoundary>
  );
}
