import React from 'react';
import { View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { MIN_SUBSTRING_QUERY_LENGTH, searchResultKey, type SearchContext, type SearchResult, type UnifiedSearch } from '@/lib/search';
import { space } from '@/lib/theme';

import { SearchResultRow } from './ResultRows';

export function failureText(reason: string | null): string {
  return reason === 'timeout' ? t('search:error.timeout', 'The search took too long.') : t('search:error.generic', 'Something went wrong. Please try again.');
}

export function tooShortText(context: SearchContext): string {
  const count = MIN_SUBSTRING_QUERY_LENGTH;
  if (context === 'people') return t('search:tooShort.people', 'Type at least {{count}} letters or numbers to search people.', { count });
  if (context === 'artifacts') return t('search:tooShort.artifacts', 'Type at least {{count}} letters or numbers to search artifacts.', { count });
  if (context === 'chats') return t('search:tooShort.chats', 'Type at least {{count}} characters to search chats.', { count });
  return t('search:tooShort.any', 'Type at least {{count}} characters to search.', { count });
}

export function NoResults() {
  return <EmptyState icon="search" title={t('search:empty.title', 'No results found')} description={t('search:empty.description', 'Try using different keywords.')} />;
}

export interface ContextResultsProps {
  context: SearchContext;
  search: UnifiedSearch;
  query: string;
  onPress: (result: SearchResult) => void;
  selectedKey?: string | null;
  /** Only the first results, with "Show more" when there are others. */
  preview?: number;
  onShowMore?: () => void;
  title?: string;
  compact?: boolean;
  /** Shown when nothing matched; the caller may hide the whole block instead. */
  showEmpty?: boolean;
}

/** One context's results with its loading, failure, too-short and empty states. */
export function ContextResults({ context, search, query, onPress, selectedKey, preview, onShowMore, title, compact, showEmpty = true }: ContextResultsProps) {
  const header = title ? (
    <View style={{ height: space(8), justifyContent: 'center', paddingHorizontal: space(3) }}>
      <Text size="xsmall" weight="semibold" intent="secondary">
        {title}
      </Text>
    </View>
  ) : null;

  let body: React.ReactNode;
  if (search.isQueryTooShort) body = <Caption style={{ padding: space(3) }}>{tooShortText(context)}</Caption>;
  else if (search.isLoading) body = <RowSkeleton preset={context === 'messages' ? 'feedItem' : 'member'} rows={preview ?? 4} label={t('search:loading', 'Searching')} />;
  else if (search.isError) {
    body = (
      <View testID={`search-${context}-error`} style={{ padding: space(3), gap: space(2), alignItems: 'flex-start' }}>
        <Text intent="error">{failureText(search.errorReason)}</Text>
        <SButton size="xsmall" variant="outline" label={t('search:error.retry', 'Try again')} onPress={search.refetch} />
      </View>
    );
  } else if (search.results.length === 0) {
    if (!search.isSuccess) return null;
    body = showEmpty ? <NoResults /> : null;
  } else {
    const shown = preview ? search.results.slice(0, preview) : search.results;
    const more = preview ? search.results.length > preview || search.hasNextPage : false;
    body = (
      <>
        {shown.map((result) => {
          const key = searchResultKey(result);
          return <SearchResultRow key={key} testID={`search-result-${result.resultType}`} result={result} query={query} compact={compact} selected={key === selectedKey} onPress={onPress} />;
        })}
        {more && onShowMore ? (
          <View style={{ paddingHorizontal: space(2) }}>
            <SButton size="xsmall" variant="ghost" label={t('search:showMore', 'Show more')} onPress={onShowMore} />
          </View>
        ) : null}
        {!preview && search.isFetchNextPageError ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(3) }}>
            <Caption>{t('search:error.nextPage', 'Couldn’t load more results.')}</Caption>
            <SButton size="xsmall" variant="ghost" label={t('search:error.retry', 'Try again')} onPress={search.loadMore} />
          </View>
        ) : null}
        {!preview && search.isFetchingNextPage ? <RowSkeleton preset="member" rows={2} label={t('search:loading', 'Searching')} /> : null}
      </>
    );
  }
  if (body === null) return null;
  return (
    <View testID={`search-${context}-results`}>
      {header}
      {body}
    </View>
  );
}
