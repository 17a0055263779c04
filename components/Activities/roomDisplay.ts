import { getRoomTypeConfig, getThreadTypeConfig } from '@/components/Chat/home';
import type { IconName } from '@/components/kit/icons';
import { ERoomType, type RoomMeta } from '@/lib/rooms';

// A room's icon as the lists beside the room view draw it: by its section, else by its type.
export function roomIconOf(meta: Pick<RoomMeta, 'systemKey' | 'isDm' | 'isThread' | 'isLive'> | null | undefined): IconName {
  if (!meta) return 'hash';
  if (meta.systemKey) return getThreadTypeConfig(meta.systemKey).icon;
  if (meta.isLive) return getRoomTypeConfig(ERoomType.Live).icon;
  if (meta.isDm) return getRoomTypeConfig(ERoomType.DirectMessage).icon;
  return getRoomTypeConfig(meta.isThread ? ERoomType.Thread : ERoomType.Channel).icon;
}
