import { ActivitiesLayout } from '@/components/Activities';
import { TabStack } from '@/components/navigation/TabStack';

// "replies" is a layout of its own: its stack gates its pages.
const NESTED_LAYOUTS = ['replies'] as const;

export default function Layout() {
  return (
    <ActivitiesLayout>
      <TabStack tab="n" nestedLayouts={NESTED_LAYOUTS} />
    </ActivitiesLayout>
  );
}
