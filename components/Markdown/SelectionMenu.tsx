import React from 'react';
import { Pressable, Text, View } from 'react-native';

import { htmlToMarkdown } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

import { sanitizeHtml } from './sanitize';

interface MenuState {
  text: string;
  html: string;
  top: number;
  left: number;
}

function selectionInside(container: HTMLElement): MenuState | null {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!container.contains(range.commonAncestorContainer)) return null;
  const text = selection.toString();
  if (!text.trim()) return null;
  const holder = document.createElement('div');
  holder.appendChild(range.cloneContents());
  const rect = range.getBoundingClientRect();
  const box = container.getBoundingClientRect();
  return { text, html: holder.innerHTML, top: rect.top - box.top, left: rect.left - box.left + rect.width / 2 };
}

// The selection as markdown (its plain text when the conversion gives nothing) beside its HTML, which goes to the
// clipboard only after sanitising.
function selectionMarkdown(html: string, text: string): string {
  try {
    return htmlToMarkdown(html).trim() ? htmlToMarkdown(html) : text;
  } catch {
    return text;
  }
}

async function copySelection(state: MenuState): Promise<void> {
  const html = sanitizeHtml(state.html);
  const markdown = selectionMarkdown(html, state.text);
  try {
    if (typeof ClipboardItem !== 'undefined' && navigator.clipboard?.write) {
      await navigator.clipboard.write([
        new ClipboardItem({ 'text/plain': new Blob([markdown], { type: 'text/plain' }), 'text/html': new Blob([html], { type: 'text/html' }) }),
      ]);
      return;
    }
    await navigator.clipboard.writeText(markdown);
  } catch {
    // The browser refused the clipboard; nothing to undo.
  }
}

export function SelectionMenu({ container, onAskCorvessa }: { container: HTMLElement | null; onAskCorvessa?: (text: string) => void }) {
  const theme = useTheme();
  const [state, setState] = React.useState<MenuState | null>(null);

  React.useEffect(() => {
    if (!container || typeof document === 'undefined') return undefined;
    const update = () => setState(selectionInside(container));
    const onSelectionChange = () => {
      const selection = window.getSelection();
      if (!selection || selection.isCollapsed) setState(null);
    };
    container.addEventListener('mouseup', update);
    container.addEventListener('keyup', update);
    document.addEventListener('selectionchange', onSelectionChange);
    return () => {
      container.removeEventListener('mouseup', update);
      container.removeEventListener('keyup', update);
      document.removeEventListener('selectionchange', onSelectionChange);
    };
  }, [container]);

  if (!state) return null;
  const item = (label: string, onPress: () => void) => (
    <Pressable
      accessibilityRole="button"
      onPress={onPress}
      style={{ paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(sharedTokens.borderRadius.xsmall) }}
    >
      <Text style={{ color: theme.text, fontFamily: sharedTokens.fontFamily.normal, fontSize: px(sharedTokens.fontSize.xsmallplus) }}>{label}</Text>
    </Pressable>
  );
  return (
    <View
      role="menu"
      style={{
        position: 'absolute',
        top: Math.max(0, state.top - 36),
        left: state.left,
        transform: [{ translateX: '-50%' as never }],
        flexDirection: 'row',
        gap: space(1),
        padding: 2,
        backgroundColor: theme.panel.overlay,
        borderWidth: 1,
        borderColor: theme.color.gray[10],
        borderRadius: px(sharedTokens.borderRadius.small),
        zIndex: sharedTokens.zIndex.tooltip,
        ...({ boxShadow: sharedTokens.boxShadow.menu, userSelect: 'none' } as object),
      }}
    >
      {onAskCorvessa
        ? item(t('components.markdown.askCorvessa', 'Ask Corvessa'), () => {
            onAskCorvessa(state.text);
            setState(null);
          })
        : null}
      {item(t('components.markdown.copy', 'Copy'), () => {
        void copySelection(state);
        setState(null);
      })}
    </View>
  );
}
