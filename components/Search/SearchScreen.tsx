import { useRouter } from 'expo-router';
import React, { useCallback } from 'react';
import { View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { EmptyState } from '@/components/kit';
import { t } from '@/lib/i18n';
import { HOME_ROUTE } from '@/lib/routes';
import { useScreenSm, useTheme } from '@/lib/theme';

import { isMacPlatform } from './keys';
import { useMessageSearch } from './MessageSearchProvider';
import { SearchResultsView } from './SearchResultsView';
import { useUrlSearchViewState } from './useUrlSearchViewState';

function SmallSearchPage() {
  const router = useRouter();
  const state = useUrlSearchViewState();
  const { registerPageField } = useMessageSearch();
  const close = useCallback(() => {
    if (router.canGoBack()) router.back();
    else router.replace(HOME_ROUTE as never);
  }, [router]);
  return <SearchResultsView state={state} onClose={close} onFieldReady={registerPageField} autoFocus={!state.query} />;
}

/** /q: the results view on small screens; on large ones the results sit in the side panel and this is a blank card. */
export function SearchScreen() {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <View testID="search-screen" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <PageTitle name={t('search.pageTitle', 'Search')} />
      {small ? (
        <SmallSearchPage />
      ) : (
        <EmptyState
          icon="search"
          title={t('search:page.emptyTitle', 'Search your workspace')}
          description={t('search:page.emptyDescription', 'Pick a result to open it here. Press {{keys}} to search from anywhere.', { keys: isMacPlatform() ? 'Cmd+K' : 'Ctrl+K' })}
        />
      )}
    </View>
  );
}

/** The search tab's side panel on large screens. */
export function SearchSidePanel() {
  const state = useUrlSearchViewState({ global: true });
  return <SearchResultsView testID="search-side-panel" state={state} autoFocus={!state.query} />;
}
