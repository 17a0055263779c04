import { Slot } from 'expo-router';
import { useEffect } from 'react';

import { schedulePreloadHotRouteBundles, schedulePreloadMarkdownParser } from '@/lib/routes/bundles';

export default function ProtectedLayout() {
  useEffect(() => {
    const cancelHot = schedulePreloadHotRouteBundles();
    const cancelMarkdown = schedulePreloadMarkdownParser();
    return () => {
      cancelHot();
      cancelMarkdown();
    };
  }, []);
  return <Slot />;
}
