import React from 'react';
import { View } from 'react-native';

import { CountBadge } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useUnreadCount } from '@/lib/notifications';

/** The Activities tab's count of unread notifications, at the corner of its icon. */
export function ActivitiesNavBadge() {
  const count = useUnreadCount().data?.unreadCountGlobal ?? 0;
  if (!(count > 0)) return null;
  return (
    <View testID="nav-activities-badge" accessibilityLabel={t('notifications:unreadBadge', '{{count}} unread notifications', { count, defaultValue_one: '{{count}} unread notification' })} style={{ position: 'absolute', top: 0, right: 0 }} pointerEvents="none">
      <CountBadge count={count} compact corner={false} />
    </View>
  );
}
