import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function MachinesPairRoute() {
  return <ScreenPlaceholder titleKey="machines.pairTitle" title="Pair a machine" />;
}
