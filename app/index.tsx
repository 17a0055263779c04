import { IndexScreen } from '@/components/Login/IndexScreen';

export default function IndexRoute() {
  return <IndexScreen />;
}
