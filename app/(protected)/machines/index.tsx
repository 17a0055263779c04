import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function MachinesRoute() {
  return <ScreenPlaceholder titleKey="machines.pageTitle" title="Machines" />;
}
