export { RoomSettingsForm, type RoomSettingsFormProps, type RoomSettingsRoom } from './RoomSettingsForm';
export { RoomSettingsLoader, RoomSettingsPanel, type RoomSettingsLoaderProps } from './RoomSettingsPanel';
export { inactiveLinkReason } from './linkReasons';
