import React, { createContext, useContext, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { Animated, KeyboardAvoidingView, Platform, Pressable, ScrollView, View, useWindowDimensions, type StyleProp, type ViewStyle } from 'react-native';
import { useSafeAreaInsets } from 'react-native-safe-area-context';

import { Body, SButton, Title, type SButtonProps } from '@/components/kit';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { OverlayHostProvider, Portal, useOverlayHostName } from './Portal';

export interface ModalProps {
  isOpen: boolean;
  onClose?: () => void;
  containerStyles?: { width?: number | 'max-content' } & ViewStyle;
  presentationStyle?: 'formSheet' | 'pageSheet' | 'fullScreen';
  accessibilityLabel?: string;
  overlayContent?: ReactNode;
  fullscreen?: boolean;
  avoidKeyboard?: boolean;
  dismissible?: boolean;
  children?: ReactNode;
}

const FADE_MS = 150;
const fixed = (Platform.OS === 'web' ? 'fixed' : 'absolute') as ViewStyle['position'];
const fill: ViewStyle = { position: fixed, top: 0, left: 0, right: 0, bottom: 0 };

interface ModalContextValue {
  fullscreen: boolean;
  sheet: boolean;
  requestClose(): void;
}
const ModalContext = createContext<ModalContextValue>({ fullscreen: false, sheet: false, requestClose: () => undefined });

function useFadeIn() {
  const [opacity] = useState(() => new Animated.Value(0));
  useEffect(() => {
    Animated.timing(opacity, { toValue: 1, duration: FADE_MS, useNativeDriver: false }).start();
  }, [opacity]);
  return opacity;
}

/** Escape (and the system back action on the web: none) asks to close; a modal that is not dismissible ignores it. */
function useEscape(active: boolean, onEscape: () => void) {
  const handler = useRef(onEscape);
  useEffect(() => {
    handler.current = onEscape;
  });
  useEffect(() => {
    if (!active || typeof document === 'undefined') return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') handler.current();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [active]);
}

function ModalSurface({ onClose, containerStyles, accessibilityLabel, overlayContent, fullscreen = false, avoidKeyboard, dismissible = true, children }: Omit<ModalProps, 'isOpen'>) {
  const theme = useTheme();
  const { width } = useWindowDimensions();
  const insets = useSafeAreaInsets();
  const opacity = useFadeIn();
  const hostName = `modal-overlay-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  const requestClose = () => {
    if (dismissible) onClose?.();
  };
  useEscape(true, requestClose);

  const content = (
    <ModalContext.Provider value={{ fullscreen, sheet: false, requestClose }}>
      <OverlayHostProvider name={hostName}>{children}</OverlayHostProvider>
    </ModalContext.Provider>
  );

  if (fullscreen) {
    const Wrapper = avoidKeyboard === false ? View : KeyboardAvoidingView;
    return (
      <Animated.View
        role="dialog"
        aria-modal
        accessibilityLabel={accessibilityLabel}
        style={[fill, { opacity, backgroundColor: theme.background, paddingTop: insets.top, paddingBottom: insets.bottom, paddingLeft: insets.left, paddingRight: insets.right, zIndex: theme.zIndex.modal }]}
      >
        <Wrapper style={{ flex: 1 }} behavior={Platform.OS === 'ios' ? 'padding' : undefined}>
          {content}
        </Wrapper>
        {overlayContent}
      </Animated.View>
    );
  }

  const requested = containerStyles?.width;
  const small = px(theme.containerWidth.small);
  const boxWidth = requested === 'max-content' ? ('max-content' as unknown as number) : Math.min(width - space(4), requested ?? small);
  return (
    <Animated.View style={[fill, { opacity, alignItems: 'center', justifyContent: 'center', zIndex: theme.zIndex.modal }]}>
      <Pressable
        testID="modal-backdrop"
        accessibilityLabel={t('components.modal.backdrop', 'Close dialog')}
        onPress={requestClose}
        style={[fill, { backgroundColor: theme.backdrop, cursor: dismissible ? 'pointer' : 'default' } as ViewStyle]}
      />
      <View
        role="dialog"
        aria-modal
        accessibilityLabel={accessibilityLabel}
        style={[
          {
            backgroundColor: theme.background,
            borderRadius: px(theme.borderRadius.medium),
            maxHeight: '90%',
            boxShadow: theme.boxShadow.modal,
            overflow: 'hidden',
          } as ViewStyle,
          containerStyles,
          { width: boxWidth },
        ]}
      >
        {content}
      </View>
      {overlayContent}
    </Animated.View>
  );
}

function Modal(props: ModalProps) {
  const hostName = useOverlayHostName();
  if (!props.isOpen) return null;
  return (
    <Portal hostName={hostName}>
      <ModalSurface {...props} />
    </Portal>
  );
}

/** Sheets on the web are laid out in place: the header shows only its description. */
export function ModalSheetLayout({ children }: { children?: ReactNode }) {
  const parent = useContext(ModalContext);
  return <ModalContext.Provider value={{ ...parent, sheet: true }}>{children}</ModalContext.Provider>;
}

export function ModalOverlayHost({ name, children }: { name: string; children?: ReactNode }) {
  return <OverlayHostProvider name={name}>{children}</OverlayHostProvider>;
}

interface HeaderProps {
  title?: string;
  description?: string;
  onClose?: () => void;
  closeDisabled?: boolean;
  centered?: boolean;
}

function Header({ title, description, onClose, closeDisabled, centered }: HeaderProps) {
  const { sheet, requestClose } = useContext(ModalContext);
  if (sheet) {
    return description ? (
      <View style={{ paddingHorizontal: space(6), paddingTop: space(4), paddingBottom: space(3) }}>
        <Body intent="secondary">{description}</Body>
      </View>
    ) : null;
  }
  return (
    <View style={{ paddingHorizontal: space(6), paddingTop: space(4), paddingBottom: space(3), gap: space(1) }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: centered ? 'center' : 'space-between', gap: space(2) }}>
        {title ? (
          <Title size="medium" weight="semibold" center={centered} style={{ flexShrink: 1 }}>
            {title}
          </Title>
        ) : (
          <View />
        )}
        <SButton
          variant="ghost"
          size="small"
          leftIcon="x"
          accessibilityLabel={t('common.close', 'Close')}
          disabled={closeDisabled}
          onPress={onClose ?? requestClose}
          style={centered ? { position: 'absolute', right: -space(2) } : { marginRight: -space(2) }}
        />
      </View>
      {description ? (
        <Body intent="secondary" center={centered}>
          {description}
        </Body>
      ) : null}
    </View>
  );
}

function ModalBody({ scrollable = true, children, style }: { scrollable?: boolean; virtualized?: boolean; children?: ReactNode; style?: StyleProp<ViewStyle> }) {
  const { fullscreen } = useContext(ModalContext);
  const padding: ViewStyle = { paddingLeft: space(6), paddingRight: space(8), marginTop: space(3), paddingBottom: space(5) };
  if (scrollable && fullscreen) {
    return (
      <ScrollView style={{ flex: 1 }} contentContainerStyle={[padding, style]}>
        {children}
      </ScrollView>
    );
  }
  return <View style={[padding, style]}>{children}</View>;
}

interface FooterProps {
  onCancel?: () => void;
  onConfirm?: () => void;
  cancelButtonProps?: Partial<SButtonProps>;
  confirmButtonProps?: Partial<SButtonProps>;
  children?: ReactNode;
}

function Footer({ onCancel, onConfirm, cancelButtonProps, confirmButtonProps, children }: FooterProps) {
  const theme = useTheme();
  const { fullscreen } = useContext(ModalContext);
  return (
    <View
      style={[
        { flexDirection: 'row', justifyContent: 'flex-end', alignItems: 'center', gap: space(2), paddingHorizontal: space(6), paddingVertical: space(4) },
        fullscreen ? { borderTopWidth: px(theme.borderWidth.thin), borderTopColor: theme.color.gray[10] } : null,
      ]}
    >
      {children}
      {onCancel ? <SButton size="medium" intent="secondary" variant="outline" label={t('common.cancel', 'Cancel')} onPress={onCancel} {...cancelButtonProps} /> : null}
      {onConfirm ? <SButton size="medium" intent="primary" label={t('common.confirm', 'Confirm')} onPress={onConfirm} {...confirmButtonProps} /> : null}
    </View>
  );
}

Modal.Header = Header;
Modal.Body = ModalBody;
Modal.Footer = Footer;
export default Modal;
