export { default as Modal, ModalOverlayHost, ModalSheetLayout, useBottomSheetMenu, type ModalProps } from './Modal';
export { default as Tooltip, type TooltipProps } from './Tooltip';
export * from './Portal';
export * from './menuItems';
export * from './Menu';
export { ExternalLinkWarning, confirmExternalLink, openExternalUrl, splitUrlForDisplay } from './ExternalLinkWarning';
