import { WorkSessionsLayout } from '@/components/Tasks';

export default function Layout() {
  return <WorkSessionsLayout />;
}
