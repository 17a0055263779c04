import React from 'react';
import { View as RNView, type ViewProps } from 'react-native';
import { styled } from 'styled-components/native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';
import {
  useScreenSm,
  backgroundColorCss,
  flexCss,
  sizeCss,
  spacingCss,
  spacingValue,
  type ColorProps,
  type FlexProps,
  type SizeProps,
  type SpacingProps,
  type SpacingValue,
  Theme,
} from '@/lib/theme';

type Themed = { theme: Theme };
export type BoxProps = ViewProps & SpacingProps & SizeProps & FlexProps & ColorProps;
export interface FlexBoxProps extends BoxProps {
  direction?: 'row' | 'column' | 'row-reverse' | 'column-reverse';
  justifyContent?: 'flex-start' | 'flex-end' | 'center' | 'space-between' | 'space-around' | 'space-evenly';
  alignItems?: 'flex-start' | 'flex-end' | 'center' | 'stretch' | 'baseline';
  wrap?: boolean;
  gap?: SpacingValue;
}

export const View = styled(RNView)`
  background-color: transparent;
`;

const boxCss = (p: BoxProps & Themed) => [spacingCss(p), sizeCss(p), flexCss(p), backgroundColorCss(p)].filter(Boolean).join('\n');

export const SBox = styled(RNView)<BoxProps>`
  ${(p: BoxProps & Themed) => boxCss(p)}
`;

export const SFlex = styled(RNView)<FlexBoxProps>`
  display: flex;
  flex-direction: ${(p: FlexBoxProps) => p.direction ?? 'row'};
  justify-content: ${(p: FlexBoxProps) => p.justifyContent ?? 'flex-start'};
  align-items: ${(p: FlexBoxProps) => p.alignItems ?? 'stretch'};
  flex-wrap: ${(p: FlexBoxProps) => (p.wrap ? 'wrap' : 'nowrap')};
  ${(p: FlexBoxProps & Themed) => (p.gap !== undefined ? `gap: ${spacingValue(p.theme, p.gap)};` : '')}
  ${(p: FlexBoxProps & Themed) => boxCss(p)}
`;

export const SCenter = styled(SFlex).attrs<FlexBoxProps>((p) => ({
  justifyContent: 'center',
  alignItems: 'center',
  grow: p.grow ?? 1,
  background: p.background ?? 'panel.main',
}))``;

export const SAbsolutePositioned = styled(SBox)`
  position: absolute;
  top: 0;
  left: 0;
`;

const SContainer = styled(RNView)<{ $column: boolean }>`
  display: flex;
  flex: 1;
  width: 100%;
  height: 100%;
  flex-direction: ${(p: { $column: boolean }) => (p.$column ? 'column' : 'row')};
`;

/** Full-size row; a column on small screens. */
export function Container(props: ViewProps) {
  const sm = useScreenSm();
  return <SContainer {...props} $column={sm} />;
}

export const MainCard = styled(RNView)`
  flex: 1;
  height: 100%;
  overflow: hidden;
  background-color: ${(p: Themed) => p.theme.panel.main};
`;

export const PageCard = styled(MainCard)`
  flex-direction: column;
`;

const SCards = styled(RNView)<{ $column: boolean }>`
  display: flex;
  flex-direction: ${(p: { $column: boolean }) => (p.$column ? 'column' : 'row')};
  background-color: ${(p: Themed) => p.theme.panel.body};
`;

export function SCardsContainer(props: ViewProps) {
  const sm = useScreenSm();
  return <SCards {...props} $column={sm} />;
}

export const SStackContainer = styled(RNView)`
  flex: 1;
  height: 100%;
`;

const SOverlayPanel = styled(RNView)<{ $small: boolean; $bottom: number }>`
  flex: 1;
  background-color: ${(p: Themed) => p.theme.panel.overlay};
  border-left-width: ${(p: { $small: boolean }) => (p.$small ? '0px' : '1px')};
  border-left-color: ${(p: Themed) => p.theme.border.subtle};
  padding-bottom: ${(p: { $bottom: number }) => `${p.$bottom}px`};
`;

/** Side panel on the overlay colour with a subtle left border (none on small screens). */
export function OverlayPanel(props: ViewProps) {
  const sm = useScreenSm();
  const insets = useSafeAreaInsets();
  return <SOverlayPanel {...props} $small={sm} $bottom={insets.bottom} />;
}
