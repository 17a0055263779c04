export { default as Modal, ModalOverlayHost, ModalSheetLayout, type ModalProps } from './Modal';
export { BOTTOM_SHEET_STYLE, SheetMenuRow, type SheetMenuRowProps } from './SheetMenu';
export { default as Tooltip, type TooltipProps } from './Tooltip';
export * from './Portal';
export * from './menuItems';
export * from './Menu';
export { ExternalLinkWarning, confirmExternalLink, openExternalUrl, splitUrlForDisplay } from './ExternalLinkWarning';
