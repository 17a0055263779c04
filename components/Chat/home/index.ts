export { HomeList, HOME_PAGE_THRESHOLD, type HomeListProps } from './HomeList';
export { CreateMenu, type CreationType } from './CreateMenu';
export { CreateChannelDialog, type CreateChannelDialogProps } from './CreateChannelDialog';
export { DiscoverDialog } from './DiscoverDialog';
export { RowPreviewSheet, type RowPreviewSheetProps } from './RowPreviewSheet';
export { BULK_ADD_MAX, parseEmailList } from './emailList';
export {
  HOME_TAB_ORDER,
  PINNED_VISIBLE,
  PINNED_VISIBLE_COMPACT,
  getRoomTypeConfig,
  getThreadTypeConfig,
  homeFilterConfigs,
  homeScopeOf,
  isTeamWorkspace,
  offeredFilters,
  previewPrefix,
  resolveHomeFilter,
  type HomeFilterKey,
  type HomeScope,
} from './homeConfig';
export { useCompactMode, useHomeFilters } from './homePrefs';
