import * as RadixContext from '@radix-ui/react-context-menu';
import * as RadixDropdown from '@radix-ui/react-dropdown-menu';
import React, { type CSSProperties, type ReactNode } from 'react';

import { Icon, type IconName } from '@/components/kit/icons';
import { Body, Small, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { sharedTokens, type Theme, useTheme } from '@/lib/theme';

import { contextMenuItems, type MenuItem } from './menuItems';

// One wrapper over the dropdown and context-menu primitives, so every menu looks and behaves the same.

function contentStyle(theme: Theme): CSSProperties {
  return {
    background: theme.background,
    borderRadius: theme.borderRadius.small,
    border: `${theme.borderWidth.thin} solid ${theme.subtle}`,
    padding: theme.spacing[2],
    minWidth: theme.layout.menuMinWidth,
    boxShadow: theme.boxShadow.menu,
    zIndex: theme.zIndex.dropdown,
    fontFamily: theme.fontFamily.normal,
  };
}

function itemStyle(disabled?: boolean): CSSProperties {
  const { spacing, layout, borderRadius } = sharedTokens;
  return {
    display: 'flex',
    flexDirection: 'row',
    alignItems: 'center',
    gap: spacing[2],
    padding: `${spacing[1]} ${spacing[2]}`,
    minHeight: layout.menuItem,
    borderRadius: borderRadius.xsmall,
    outline: 'none',
    cursor: disabled ? 'default' : 'pointer',
    opacity: disabled ? 0.5 : 1,
  };
}

type Primitives = typeof RadixContext | typeof RadixDropdown;

function highlight(theme: Theme) {
  return {
    onPointerEnter: (e: React.PointerEvent<HTMLElement>) => (e.currentTarget.style.background = theme.color.gray[10]),
    onPointerLeave: (e: React.PointerEvent<HTMLElement>) => (e.currentTarget.style.background = 'transparent'),
    onFocus: (e: React.FocusEvent<HTMLElement>) => (e.currentTarget.style.background = theme.color.gray[10]),
    onBlur: (e: React.FocusEvent<HTMLElement>) => (e.currentTarget.style.background = 'transparent'),
  };
}

function ItemRow({ icon, label, suffix, small, checked, intent }: { icon?: IconName; label: string; suffix?: ReactNode; small?: boolean; checked?: boolean; intent?: 'error' }) {
  const Title = small ? Small : Body;
  return (
    <>
      {icon ? <Icon name={icon} size="small" intent={intent ?? 'secondary'} /> : null}
      <Title style={{ flex: 1 }} numberOfLines={1} intent={intent}>
        {label}
      </Title>
      {suffix}
      {checked ? <Icon name="check" size="small" intent="primary" /> : null}
    </>
  );
}

function renderItems(P: Primitives, items: MenuItem[], theme: Theme, small?: boolean): ReactNode[] {
  const out: ReactNode[] = [];
  const groups = items.filter((i) => i.kind === 'section' || i.kind === 'group');
  items.forEach((item) => {
    switch (item.kind) {
      case 'default':
        out.push(
          <P.Item
            key={item.key}
            disabled={item.disabled}
            onSelect={(e: Event) => {
              if (item.keepOpen) e.preventDefault();
              item.onSelect?.();
            }}
            style={itemStyle(item.disabled)}
            {...highlight(theme)}
          >
            <ItemRow icon={item.icon} label={item.label} suffix={item.suffix} small={small} intent={item.intent} />
          </P.Item>,
        );
        break;
      case 'checkbox':
        out.push(
          <P.CheckboxItem
            key={item.key}
            checked={item.selected}
            onSelect={(e: Event) => {
              if (item.keepOpen) e.preventDefault();
              item.onSelect?.();
            }}
            style={itemStyle()}
            {...highlight(theme)}
          >
            <ItemRow icon={item.icon} label={item.label} small={small} checked={item.selected} />
          </P.CheckboxItem>,
        );
        break;
      case 'label':
        out.push(
          <P.Label key={item.key} style={{ padding: `${theme.spacing[1]} ${theme.spacing[2]}` }}>
            <Text size="xsmall" weight="semibold" intent="secondary">
              {item.label}
            </Text>
          </P.Label>,
        );
        break;
      case 'section':
      case 'group': {
        const last = groups[groups.length - 1] === item;
        out.push(
          <P.Group key={item.key}>
            {item.kind === 'section' && item.separator !== false && out.length > 0 ? <P.Separator style={{ height: theme.borderWidth.thin, background: theme.subtle, margin: `${theme.spacing[1]} 0` }} /> : null}
            {item.label ? (
              <P.Label style={{ padding: `${theme.spacing[1]} ${theme.spacing[2]}` }}>
                <Text size="xsmall" weight="semibold" intent="secondary">
                  {item.label}
                </Text>
              </P.Label>
            ) : null}
            {renderItems(P, item.items, theme, small)}
            {item.kind === 'group' && !last ? <P.Separator style={{ height: theme.borderWidth.thin, background: theme.subtle, margin: `${theme.spacing[1]} 0` }} /> : null}
          </P.Group>,
        );
        break;
      }
      case 'submenu':
        // A flyout has no room beside a menu on a phone-width window, so there the submenu's items are listed in
        // place under its title.
        if (small) {
          out.push(
            <P.Group key={item.key}>
              {out.length > 0 ? <P.Separator style={{ height: theme.borderWidth.thin, background: theme.subtle, margin: `${theme.spacing[1]} 0` }} /> : null}
              <P.Label style={{ padding: `${theme.spacing[1]} ${theme.spacing[2]}` }}>
                <Text size="xsmall" weight="semibold" intent="secondary">
                  {item.label}
                </Text>
              </P.Label>
              {renderItems(P, item.items, theme, small)}
            </P.Group>,
          );
          break;
        }
        out.push(
          <P.Sub key={item.key}>
            <P.SubTrigger style={itemStyle()} {...highlight(theme)}>
              <ItemRow icon={item.icon} label={item.label} small={small} />
              <Icon name="chevron-right" size="small" intent="secondary" />
            </P.SubTrigger>
            <P.Portal>
              <P.SubContent style={contentStyle(theme)} sideOffset={4}>
                {renderItems(P, item.items, theme, small)}
              </P.SubContent>
            </P.Portal>
          </P.Sub>,
        );
        break;
      case 'custom':
        out.push(<React.Fragment key={item.key}>{item.render()}</React.Fragment>);
        break;
    }
  });
  return out;
}

export interface DropdownMenuProps {
  items: MenuItem[];
  trigger: ReactNode;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  align?: 'start' | 'center' | 'end';
  side?: 'top' | 'right' | 'bottom' | 'left';
  small?: boolean;
  accessibilityLabel?: string;
}

export function DropdownMenu({ items, trigger, open, onOpenChange, align = 'start', side = 'bottom', small, accessibilityLabel }: DropdownMenuProps) {
  const theme = useTheme();
  return (
    <RadixDropdown.Root open={open} onOpenChange={onOpenChange} modal={false}>
      <RadixDropdown.Trigger asChild aria-label={accessibilityLabel}>
        <button type="button" style={{ all: 'unset', cursor: 'pointer', display: 'flex' }}>
          {trigger}
        </button>
      </RadixDropdown.Trigger>
      <RadixDropdown.Portal>
        <RadixDropdown.Content align={align} side={side} sideOffset={6} style={contentStyle(theme)}>
          {renderItems(RadixDropdown, items, theme, small)}
        </RadixDropdown.Content>
      </RadixDropdown.Portal>
    </RadixDropdown.Root>
  );
}

export function ContextMenu({ items, children, small }: { items: MenuItem[]; children: ReactNode; small?: boolean }) {
  const theme = useTheme();
  return (
    <RadixContext.Root modal={false}>
      <RadixContext.Trigger asChild>
        <div style={{ display: 'contents' }}>{children}</div>
      </RadixContext.Trigger>
      <RadixContext.Portal>
        <RadixContext.Content style={contentStyle(theme)}>{renderItems(RadixContext, contextMenuItems(items), theme, small)}</RadixContext.Content>
      </RadixContext.Portal>
    </RadixContext.Root>
  );
}

/** The hover-revealed "more" button that opens a row's menu. */
export function MoreOptionsMenu({ items, onOpenChange }: { items: MenuItem[]; onOpenChange?: (open: boolean) => void }) {
  const theme = useTheme();
  return (
    <DropdownMenu
      items={items}
      onOpenChange={onOpenChange}
      accessibilityLabel={t('components.menu.moreOptions', 'More options')}
      trigger={
        <span
          style={{ width: theme.iconSize.medium, height: theme.iconSize.medium, borderRadius: theme.borderRadius.xsmall, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
          onPointerEnter={(e) => (e.currentTarget.style.background = theme.color.gray[10])}
          onPointerLeave={(e) => (e.currentTarget.style.background = 'transparent')}
        >
          <Icon name="overflow-2" size="small" intent="secondary" />
        </span>
      }
    />
  );
}

// Composable names over the context-menu primitives, for menus written as JSX.
export const ContextMenuRoot = RadixContext.Root;
export const ContextMenuTrigger = RadixContext.Trigger;
export const ContextMenuContent = RadixContext.Content;
export const ContextMenuItem = RadixContext.Item;
export const ContextMenuCheckboxItem = RadixContext.CheckboxItem;
export const ContextMenuSeparator = RadixContext.Separator;
export const ContextMenuGroup = RadixContext.Group;
export const ContextMenuLabel = RadixContext.Label;
export function ContextMenuItemTitle({ children, small }: { children?: ReactNode; small?: boolean }) {
  return small ? <Small>{children}</Small> : <Body>{children}</Body>;
}
export function ContextMenuItemIcon({ name }: { name: IconName }) {
  return <Icon name={name} size="small" intent="secondary" />;
}
export function ContextMenuPreview({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
