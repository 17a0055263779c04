export { DraftsScreen, SentScreen } from './drafts/DraftsScreen';
export { DraftsSentFrame, type DraftsSentFrameProps, type DraftsSentTab } from './drafts/DraftsSentFrame';
export { DraftsList } from './drafts/DraftsList';
export { ActivitiesLayout } from './ActivitiesLayout';
export { ActivitiesIndex } from './ActivitiesIndex';
export { ActivitiesPanel } from './ActivitiesPanel';
export { NotificationTaskScreen, type NotificationTaskScreenProps } from './NotificationTaskScreen';
