import { SearchRoomScreen } from '@/components/Search/SearchRoomScreen';

export default function SearchRoomRoute() {
  return <SearchRoomScreen />;
}
