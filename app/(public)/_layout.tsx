import { Slot } from 'expo-router';

import { MacDesktopFrame } from '@/components/Layout/MacDesktopFrame';

export default function PublicLayout() {
  return (
    <MacDesktopFrame>
      <Slot />
    </MacDesktopFrame>
  );
}
