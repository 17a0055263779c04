import { TabStack } from '@/components/navigation/TabStack';

export default function Layout() {
  return <TabStack tab="r" />;
}
