import type { ReactNode } from 'react';

import type { IconName } from '@/components/kit/icons';

// Menus are described once as data and drawn by the context-menu, dropdown or sheet renderer.

interface BaseItem {
  key: string;
}

export interface DefaultMenuItem extends BaseItem {
  kind: 'default';
  label: string;
  icon?: IconName;
  suffix?: ReactNode;
  disabled?: boolean;
  keepOpen?: boolean;
  /** Destructive entries (leave, delete) read in the error colour. */
  intent?: 'error';
  onSelect?: () => void;
}

export interface CheckboxMenuItem extends BaseItem {
  kind: 'checkbox';
  label: string;
  icon?: IconName;
  selected: boolean;
  keepOpen?: boolean;
  onSelect?: () => void;
}

export interface LabelMenuItem extends BaseItem {
  kind: 'label';
  label: string;
}

export interface SectionMenuItem extends BaseItem {
  kind: 'section';
  label?: string;
  items: MenuItem[];
  separator?: boolean;
}

export interface GroupMenuItem extends BaseItem {
  kind: 'group';
  label?: string;
  items: MenuItem[];
}

export interface SubmenuMenuItem extends BaseItem {
  kind: 'submenu';
  label: string;
  icon?: IconName;
  items: MenuItem[];
}

export interface CustomMenuItem extends BaseItem {
  kind: 'custom';
  render: () => ReactNode;
}

export type MenuItem = DefaultMenuItem | CheckboxMenuItem | LabelMenuItem | SectionMenuItem | GroupMenuItem | SubmenuMenuItem | CustomMenuItem;

/** The items the context-menu renderer draws: submenus and custom rows are for the dropdown and sheet only. */
export function contextMenuItems(items: MenuItem[]): MenuItem[] {
  return items
    .filter((i) => i.kind !== 'submenu' && i.kind !== 'custom')
    .map((i) => (i.kind === 'section' || i.kind === 'group' ? { ...i, items: contextMenuItems(i.items) } : i));
}

const OPENABLE = /^(https?:|mailto:)/i;

/** External links open only over http, https and mailto; anything else (javascript:, file:, data: ...) is refused. */
export function isOpenableExternalUrl(url: string): boolean {
  try {
    const parsed = new URL(url);
    return OPENABLE.test(parsed.protocol);
  } catch {
    return false;
  }
}
