import { Link } from 'expo-router';
import React from 'react';
import type { GestureResponderEvent, TextProps } from 'react-native';
import { styled } from 'styled-components/native';

import { getIntentColor, type EIntent } from '@/lib/theme/intents';
import type { Theme } from '@/lib/theme/tokens';

import { isExternalUrl, openAppLink, openExternalUrl, resolveNonAppWebUrl } from './appLinks';
import { isInDesktopShell } from './shell';

type PressEvent = GestureResponderEvent | React.MouseEvent<HTMLAnchorElement, MouseEvent>;

export interface AppTextLinkProps extends Omit<TextProps, 'onPress'> {
  href: string;
  children?: React.ReactNode;
  intent?: EIntent;
  onPress?: (event: PressEvent) => void;
}

const SLink = styled(Link)<{ $intent: EIntent; theme: Theme }>`
  color: ${(p: { $intent: EIntent; theme: Theme }) => getIntentColor(p.theme, p.$intent)};
  text-decoration-line: underline;
`;

function preventDefault(event: PressEvent) {
  (event as unknown as { preventDefault?: () => void }).preventDefault?.();
}

export function AppTextLink({ href, children, intent = 'secondary', onPress, ...rest }: AppTextLinkProps) {
  const handlePress = (event: PressEvent) => {
    if (isExternalUrl(href)) {
      if (openAppLink(href)) preventDefault(event);
      else if (isInDesktopShell()) {
        preventDefault(event);
        void openExternalUrl(href);
      }
    } else {
      const web = resolveNonAppWebUrl(href);
      if (web) {
        preventDefault(event);
        void openExternalUrl(web, { forceExternal: true });
      }
    }
    onPress?.(event);
  };
  return (
    <SLink {...rest} href={href as never} $intent={intent} onPress={handlePress}>
      {children}
    </SLink>
  );
}
