import { WorkspaceContextScreen } from '@/components/Context';

export default function SettingsWorkspaceContextRoute() {
  return <WorkspaceContextScreen />;
}
