import { DraftsScreen } from '@/components/Activities';

export default function DraftsRoute() {
  return <DraftsScreen />;
}
