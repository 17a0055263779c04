import { ActivitiesIndex } from '@/components/Activities';

export default function ActivityRoute() {
  return <ActivitiesIndex />;
}
