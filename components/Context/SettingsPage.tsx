import React, { type ReactNode } from 'react';

import { Body } from '@/components/kit';
import { SettingsPage as SettingsFrame } from '@/components/Settings/SettingsPage';

/** A context settings page in the frame every settings screen shares: the title in the header, then an
 * introduction above the column of sections. */
export function SettingsPage({ title, intro, children, testID }: { title: string; intro?: string; children?: ReactNode; testID?: string }) {
  return (
    <SettingsFrame title={title} testID={testID}>
      {intro ? <Body intent="secondary">{intro}</Body> : null}
      {children}
    </SettingsFrame>
  );
}
