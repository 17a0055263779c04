import { queryOptions, useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';

import { queryClient } from '@/lib/query';
import { resolveApiUrl } from '@/lib/api';

import { getWorkspaceEmojis, type WorkspaceEmoji } from './api';
import { loadEmojiCatalogue, loadedEmojiCatalogue, type EmojiEntry } from './catalogue';
import { EmojiQueryKeys } from './keys';
import { customEmojiShortcode } from './search';

// A workspace's emoji catalogue. It is loaded once and read again only when a text names shortcodes it lacks, at
// most once per WORKSPACE_EMOJI_REFETCH_MS per workspace; a failed load is retried the same way.

export const WORKSPACE_EMOJI_REFETCH_MS = 30000;

const lastLoad = new Map<string, number>();

export function workspaceEmojisQuery(workspaceId: string) {
  return queryOptions({
    queryKey: EmojiQueryKeys.workspace(workspaceId),
    queryFn: ({ signal }) => {
      lastLoad.set(workspaceId, Date.now());
      return getWorkspaceEmojis(workspaceId, signal);
    },
    staleTime: Infinity,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    meta: { persist: false },
  });
}

export function useWorkspaceEmojis(workspaceId: string | null | undefined): WorkspaceEmoji[] {
  const query = useQuery({ ...workspaceEmojisQuery(workspaceId ?? ''), enabled: !!workspaceId });
  return query.data ?? NO_EMOJIS;
}

const NO_EMOJIS: WorkspaceEmoji[] = [];

const absoluteOnApi = (url: string) => resolveApiUrl(/^[A-Za-z][A-Za-z0-9+.-]*:/.test(url) || url.startsWith('/') ? url : `/${url}`) ?? url;

/** Shortcode (":name:") -> absolute image URL. */
export function emojiImagesByShortcode(emojis: readonly WorkspaceEmoji[]): Map<string, string> {
  return new Map(emojis.map((emoji) => [customEmojiShortcode(emoji.name), absoluteOnApi(emoji.url)]));
}

/**
 * Called with the shortcodes a text holds: loads the catalogue again when one is unknown and the last load is at
 * least WORKSPACE_EMOJI_REFETCH_MS old. True when a load was started.
 */
export function requestUnknownShortcodes(workspaceId: string, shortcodes: Iterable<string>, now = Date.now()): boolean {
  const key = EmojiQueryKeys.workspace(workspaceId);
  const state = queryClient.getQueryState(key);
  if (state?.fetchStatus === 'fetching') return false;
  const known = emojiImagesByShortcode(queryClient.getQueryData<WorkspaceEmoji[]>(key) ?? []);
  const unknown = [...shortcodes].some((code) => !known.has(code));
  if (!unknown) return false;
  const last = lastLoad.get(workspaceId);
  if (last !== undefined && now - last < WORKSPACE_EMOJI_REFETCH_MS) return false;
  lastLoad.set(workspaceId, now);
  void queryClient.fetchQuery({ ...workspaceEmojisQuery(workspaceId), staleTime: 0 }).catch(() => undefined);
  return true;
}

export function resetEmojiLoadTimesForTests(): void {
  lastLoad.clear();
}

/** The standard catalogue, loading it on first use; null until it has loaded. */
export function useEmojiCatalogue(enabled = true): EmojiEntry[] | null {
  const [catalogue, setCatalogue] = useState(loadedEmojiCatalogue);
  useEffect(() => {
    if (!enabled || catalogue) return;
    let live = true;
    loadEmojiCatalogue().then(
      (loaded) => live && setCatalogue(loaded),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [enabled, catalogue]);
  return useMemo(() => catalogue, [catalogue]);
}
