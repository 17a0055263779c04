import React from 'react';

import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

import { PreviewFeaturesEntry } from './PreviewFeaturesEntry';

// The account page's other sections come with the profile editor; the preview features are reachable already.
export function AccountSettingsScreen() {
  return (
    <ScreenPlaceholder titleKey="settings.account.title" title="Account">
      <PreviewFeaturesEntry />
    </ScreenPlaceholder>
  );
}
