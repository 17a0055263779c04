import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SettingsWorkspaceContextRoute() {
  return <ScreenPlaceholder titleKey="settings.workspaceContext.title" title="Workspace context" />;
}
