export { RoomContextPanel, type RoomContextPanelProps } from './RoomContextPanel';
export { MemorySettingsScreen } from './MemorySettingsScreen';
export { WorkspaceContextScreen } from './WorkspaceContextScreen';
export { InstructionsEditor, type InstructionsEditorProps } from './InstructionsEditor';
export { FactsEditor, type FactsEditorProps } from './FactsEditor';
export { MemoryTree } from './MemoryTree';
export { EvidenceScreen } from './evidence';
