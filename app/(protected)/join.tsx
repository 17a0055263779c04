import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function JoinRoute() {
  return <ScreenPlaceholder titleKey="workspaces.join.title" title="Join workspace" />;
}
