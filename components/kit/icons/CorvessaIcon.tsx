import React, { useId } from 'react';
import Svg, { Defs, G, Mask, Path, Rect, type SvgProps } from 'react-native-svg';
import { IconContent, type IconElement } from './IconContent';

export interface CorvessaIconProps extends Omit<SvgProps, 'color' | 'width' | 'height'> {
  name: string;
  size: number;
  color?: string;
}

function renderElement(el: IconElement, key: number, maskId: string) {
  switch (el[0]) {
    case 's':
      return <Path key={key} d={el[1]} stroke="currentColor" strokeWidth={el[2]} fill="none" />;
    case 'f':
      return <Path key={key} d={el[1]} stroke="currentColor" fill="currentColor" />;
    case 'p':
      return <Path key={key} d={el[1]} fill="currentColor" fillRule={el[2] ? 'evenodd' : 'nonzero'} clipRule={el[2] ? 'evenodd' : undefined} />;
    case 'm': {
      const id = `${maskId}-${key}`;
      return (
        <G key={key}>
          <Defs>
            <Mask id={id} maskUnits="userSpaceOnUse" x={0} y={0} width={24} height={24}>
              <Rect x={0} y={0} width={24} height={24} fill="#fff" />
              <Path d={el[2]} stroke="#000" strokeWidth={el[3] ?? 2} fill="none" />
            </Mask>
          </Defs>
          <Path d={el[1]} stroke="currentColor" fill="currentColor" mask={`url(#${id})`} />
        </G>
      );
    }
    case 'c':
      return <Path key={key} d={el[1]} fill={el[2]} />;
    default:
      return null;
  }
}

/** One icon of the set as an SVG on the 24-unit grid; nothing for an unknown name. */
export function CorvessaIcon({ name, size, color, ...svgProps }: CorvessaIconProps) {
  const rawId = useId();
  const fragment = Object.prototype.hasOwnProperty.call(IconContent, name)
    ? IconContent[name as keyof typeof IconContent]
    : undefined;
  if (!fragment) return null;
  const maskId = `ci${rawId.replace(/[^a-zA-Z0-9_-]/g, '')}`;
  return (
    <Svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="none"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      color={color}
      {...svgProps}
    >
      {fragment.map((el, i) => renderElement(el, i, maskId))}
    </Svg>
  );
}
