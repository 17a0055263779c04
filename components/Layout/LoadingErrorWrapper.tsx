import React, { type ReactNode } from 'react';

import { EmptyState, Error as ErrorText, Loader, SButton } from '@/components/kit';
import { FetchError } from '@/lib/api';
import { t } from '@/lib/i18n';


/** The record is gone for this user: refetching will not bring it back. */
export function isDataGone(error: unknown): boolean {
  return error instanceof FetchError && (error.statusCode === 403 || error.statusCode === 404);
}

export interface QueryStateLike {
  error: unknown;
  isError?: boolean;
  isFetching?: boolean;
  data?: unknown;
  dataUpdatedAt?: number;
}

/** A failed background refetch keeps the old data; a failed first load, or data that is gone, shows the error. */
export function shouldShowQueryError(query: QueryStateLike): boolean {
  if (!query.error) return false;
  if (isDataGone(query.error)) return true;
  const firstLoad = query.data === undefined;
  return firstLoad && !query.isFetching;
}

export interface LoadingErrorWrapperProps {
  isLoading: boolean;
  error?: unknown;
  loadingContent?: ReactNode;
  asEmptyState?: boolean;
  onRetry?: () => void;
  children?: ReactNode;
}

export function LoadingErrorWrapper({ isLoading, error, loadingContent, asEmptyState, onRetry, children }: LoadingErrorWrapperProps) {
  if (isLoading) return <>{loadingContent ?? <Loader size="xsmall" />}</>;
  if (error) {
    const fallback = t('common.errorLoadingContent', 'Error loading content');
    const message = error instanceof Error && error.message ? error.message : undefined;
    if (!asEmptyState) return <ErrorText>{message ?? fallback}</ErrorText>;
    return (
      <EmptyState
        icon="warning"
        intent="error"
        title={fallback}
        description={message}
        actions={onRetry ? <SButton size="small" label={t('common.retry', 'Retry')} onPress={onRetry} /> : undefined}
      />
    );
  }
  return <>{children}</>;
}
