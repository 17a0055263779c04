export { LoadingErrorWrapper, isDataGone, shouldShowQueryError } from './LoadingErrorWrapper';
export { SearchField } from './SearchField';
export { default as Header, BorderedHeader, HeaderLeadingButton, HeaderTrailingButton, SSmHeader, LOAD_MORE_FOOTER_HEIGHT } from './Header';
