import React from 'react';

import {
  blockUnresolvedMarkdownImageUrls,
  fetchAuthenticatedImageObjectUrl,
  findInternalMarkdownImageUrls,
  replaceMarkdownImageUrls,
} from '@/lib/markdown';

const EMPTY: ReadonlyMap<string, Loaded> = new Map();

interface Loaded {
  url: string;
  objectUrl?: string;
  failed?: boolean;
}

// Images on the room file system need the user's token: each distinct URL is fetched once into an object URL,
// shown as the transparent placeholder until then, and aborted and released when the text stops naming it.
export function useAuthenticatedMarkdownImages(markdown: string, enabled = true): string {
  const refs = React.useMemo(() => (enabled ? findInternalMarkdownImageUrls(markdown) : []), [markdown, enabled]);
  const fsKey = refs.filter((r) => r.kind === 'fs').map((r) => r.url).join('\n');
  // Tagged with the URL set it belongs to, so entries of an earlier set (already released) are never used.
  const [state, setState] = React.useState<{ key: string; loaded: ReadonlyMap<string, Loaded> }>({ key: '', loaded: new Map() });
  const loaded = state.key === fsKey ? state.loaded : EMPTY;

  React.useEffect(() => {
    const urls = fsKey ? fsKey.split('\n') : [];
    const controllers = new Map<string, AbortController>();
    const objectUrls: string[] = [];
    let live = true;
    for (const url of urls) {
      const controller = new AbortController();
      controllers.set(url, controller);
      fetchAuthenticatedImageObjectUrl(url, { signal: controller.signal })
        .then((objectUrl) => {
          if (!live) {
            URL.revokeObjectURL(objectUrl);
            return;
          }
          objectUrls.push(objectUrl);
          setState((prev) => ({ key: fsKey, loaded: new Map(prev.key === fsKey ? prev.loaded : EMPTY).set(url, { url, objectUrl }) }));
        })
        .catch(() => {
          if (live) setState((prev) => ({ key: fsKey, loaded: new Map(prev.key === fsKey ? prev.loaded : EMPTY).set(url, { url, failed: true }) }));
        });
    }
    return () => {
      live = false;
      controllers.forEach((c) => c.abort());
      objectUrls.forEach((u) => URL.revokeObjectURL(u));
    };
  }, [fsKey]);

  return React.useMemo(() => {
    if (!refs.length) return markdown;
    const replacements = new Map<string, string>();
    for (const ref of refs) {
      const state = loaded.get(ref.url);
      // A failed file-system image keeps its URL (drawn as text by the view); attachment images need the
      // attachments area's read queries, so they are shown as a plain link.
      if (ref.kind === 'attachment') replacements.set(ref.url, '');
      else if (state?.objectUrl) replacements.set(ref.url, state.objectUrl);
      else if (state?.failed) replacements.set(ref.url, ref.url);
    }
    return blockUnresolvedMarkdownImageUrls(replaceMarkdownImageUrls(markdown, replacements), replacements);
  }, [markdown, refs, loaded]);
}
