export * from './Text';
export * from './layout';
export { LoaderComponent, SIZE_MAP, BAR_LOADER_PERIOD_MS, default as Loader, type LoaderProps, type LoaderSize } from './Loader';
export { RefreshControl, type RefreshControlProps } from './RefreshControl';
export { TextInput, type KitTextInputProps } from './TextInput';
export * from './PressFeedback';
export * from './Button';
export { NetworkStatusBar, NetworkStatusPopup, RESTORED_MS } from './NetworkStatus';
