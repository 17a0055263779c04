export { default as Icon, iconPixelSize, type IconProps } from './Icon';
export { CorvessaIcon, type CorvessaIconProps } from './CorvessaIcon';
export { IconContent, type IconName, type IconElement, type IconFragment } from './IconContent';
