import React, { useEffect, useRef, type ComponentType } from 'react';

import { Sentry } from './reporting';

const nowSeconds = () => Date.now() / 1000;

/**
 * Wraps the root layout for reporting: its first mount is reported as the SDK's React profiler reports one. The
 * wrapper never changes what is rendered, so the SDK arriving later cannot remount the app.
 */
export function wrapRootLayout<P extends object>(Layout: ComponentType<P>): ComponentType<P> {
  function ReportedRootLayout(props: P) {
    const startedAt = useRef<number | null>(null);
    if (startedAt.current === null) startedAt.current = nowSeconds();
    useEffect(() => {
      Sentry.recordRootMount(startedAt.current ?? nowSeconds(), nowSeconds());
    }, []);
    return <Layout {...props} />;
  }
  ReportedRootLayout.displayName = `wrapRootLayout(${Layout.displayName ?? Layout.name ?? 'Layout'})`;
  return ReportedRootLayout;
}
