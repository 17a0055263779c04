import React, { useEffect, useState, type ReactNode } from 'react';
import { Platform, Pressable, View, useWindowDimensions, type ViewStyle } from 'react-native';

import { Modal, Portal, useOverlayHostName } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import type { MessageAnchor } from './MessageDialogsProvider';

// A message dialog: a popover under (or over) the row on small screens when the row is known, else a dialog.

const POPOVER_GAP = 6;
const fixed = (Platform.OS === 'web' ? 'fixed' : 'absolute') as ViewStyle['position'];

interface Rect {
  top: number;
  bottom: number;
}

function anchorRect(anchor: MessageAnchor): Rect | null {
  const node = anchor?.current as unknown as HTMLElement | null;
  if (!node || typeof node.getBoundingClientRect !== 'function') return null;
  const rect = node.getBoundingClientRect();
  return { top: rect.top, bottom: rect.bottom };
}

export interface DialogFrameProps {
  open?: boolean;
  title: string;
  testID?: string;
  anchor?: MessageAnchor;
  /** Escape, the backdrop and the close button do nothing while false. */
  dismissible?: boolean;
  onClose(): void;
  width?: number;
  fullscreen?: boolean;
  children: ReactNode;
  footer?: ReactNode;
}

function Popover({ rect, title, testID, dismissible, onClose, children, footer }: Omit<DialogFrameProps, 'anchor'> & { rect: Rect }) {
  const theme = useTheme();
  const hostName = useOverlayHostName();
  const { height, width } = useWindowDimensions();
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && dismissible) onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [dismissible, onClose]);
  // Below the row when more room is there, else above it.
  const below = height - rect.bottom >= rect.top;
  const place: ViewStyle = below ? { top: rect.bottom + POPOVER_GAP } : { bottom: height - rect.top + POPOVER_GAP };
  return (
    <Portal hostName={hostName}>
      <View style={{ position: fixed, top: 0, left: 0, right: 0, bottom: 0, zIndex: theme.zIndex.dropdown }}>
        <Pressable
          testID="message-popover-backdrop"
          accessibilityLabel={t('components.modal.backdrop', 'Close dialog')}
          onPress={() => dismissible !== false && onClose()}
          style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0 }}
        />
        <View
          testID={testID}
          role="dialog"
          accessibilityLabel={title}
          style={[
            {
              position: 'absolute',
              left: space(2),
              width: width - space(4),
              backgroundColor: theme.background,
              borderRadius: px(theme.borderRadius.medium),
              borderWidth: px(theme.borderWidth.thin),
              borderColor: theme.color.gray[10],
              boxShadow: theme.boxShadow.modal,
            } as ViewStyle,
            place,
          ]}
        >
          <Modal.Header title={title} onClose={onClose} closeDisabled={dismissible === false} />
          <View style={{ paddingHorizontal: space(6) }}>{children}</View>
          {footer}
        </View>
      </View>
    </Portal>
  );
}

export function DialogFrame(props: DialogFrameProps) {
  const { open = true, title, testID, anchor, dismissible = true, onClose, width, fullscreen, children, footer } = props;
  const small = useScreenSm();
  // Measured once, when the dialog opens: the row may scroll away under it.
  const [rect] = useState<Rect | null>(() => (small ? anchorRect(anchor) : null));
  if (!open) return null;
  if (small && rect) return <Popover {...props} rect={rect} />;
  return (
    <Modal isOpen onClose={onClose} dismissible={dismissible} accessibilityLabel={title} containerStyles={width ? { width } : undefined} fullscreen={fullscreen}>
      <View testID={testID} style={fullscreen ? { flex: 1 } : undefined}>
        <Modal.Header title={title} onClose={onClose} closeDisabled={!dismissible} />
        <Modal.Body scrollable={!!fullscreen}>{children}</Modal.Body>
        {footer}
      </View>
    </Modal>
  );
}
