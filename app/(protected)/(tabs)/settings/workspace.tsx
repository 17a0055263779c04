import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsWorkspaceRoute() {
  return <ScreenPlaceholder titleKey="settings.workspace.title" title="Workspace" />;
}
