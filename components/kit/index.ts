export * from './Text';
export * from './layout';
export { LoaderComponent, SIZE_MAP, BAR_LOADER_PERIOD_MS, default as Loader, type LoaderProps, type LoaderSize } from './Loader';
export { RefreshControl, type RefreshControlProps } from './RefreshControl';
export { TextInput, type KitTextInputProps } from './TextInput';
export { TextArea, type TextAreaProps } from './TextArea';
export * from './PressFeedback';
export * from './Button';
export {
  hideToast,
  showErrorToast,
  showInfoToast,
  showSuccessToast,
  showToast,
  showWarningToast,
  toastStore,
  MAX_VISIBLE_TOASTS,
  TOAST_DURATION_MS,
  type Toast,
  type ToastAccount,
  type ToastAction,
  type ToastOptions,
  type ToastType,
} from './toastStore';
export { ToastHost, useToasts, floatingCardStyle, TOAST_ENTER_MS } from './ToastHost';
export * from './avatarUtils';
export { UserAvatar, CorvessaAvatar, type UserAvatarProps } from './Avatar';
export { CountBadge, type CountBadgeProps } from './CountBadge';
export { EmptyState, UnstyledEmptyState, defaultEmptyStateStyles, type EmptyStateProps, type EmptyStateIntent } from './EmptyState';
export * from './Skeleton';
