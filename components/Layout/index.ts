export * from './avatar';
export { UserAvatar, CorvessaAvatar, type UserAvatarProps } from './Avatar';
export { CountBadge, type CountBadgeProps } from './CountBadge';
export { EmptyState, UnstyledEmptyState, defaultEmptyStateStyles, type EmptyStateProps } from './EmptyState';
export { LoadingErrorWrapper, isDataGone, shouldShowQueryError } from './LoadingErrorWrapper';
export * from './Skeleton';
export { SearchField } from './SearchField';
export { default as Header, BorderedHeader, HeaderLeadingButton, HeaderTrailingButton, SSmHeader, LOAD_MORE_FOOTER_HEIGHT } from './Header';
