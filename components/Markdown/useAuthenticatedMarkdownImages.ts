import React from 'react';

import {
  blockUnresolvedMarkdownImageUrls,
  fetchAuthenticatedImageObjectUrl,
  findInternalMarkdownImageUrls,
  loadAttachmentImage,
  parseAttachmentImageLink,
  readAttachmentImageRecord,
  replaceMarkdownImageUrls,
  type AttachmentImageReadSource,
  type LoadedImage,
  type MarkdownImageRef,
} from '@/lib/markdown';

interface Load {
  controller: AbortController;
  image?: LoadedImage;
}

// The load it came from: a result whose load was aborted (its image left the text) is never used again.
interface Loaded {
  load: Load;
  image?: LoadedImage;
  failed?: boolean;
}

const EMPTY: ReadonlyMap<string, Loaded> = new Map();

// An attachment image is read again when the view's read source changes; a file-system path never is.
const identityOf = (ref: MarkdownImageRef, sourceKey: string) => (ref.kind === 'attachment' ? `attachment|${sourceKey}|${ref.url}` : `fs|${ref.url}`);

async function load(ref: MarkdownImageRef, source: AttachmentImageReadSource | undefined, signal: AbortSignal): Promise<LoadedImage> {
  if (ref.kind === 'fs') return { url: await fetchAuthenticatedImageObjectUrl(ref.url, { signal }), owned: true };
  const record = await readAttachmentImageRecord(parseAttachmentImageLink(ref.url)!, source);
  if (signal.aborted) throw new Error('Image load aborted');
  return loadAttachmentImage(record, { signal });
}

const release = (image: LoadedImage | undefined) => {
  if (image?.owned) URL.revokeObjectURL(image.url);
};

// Images that need the user's credentials: file-system paths of the API and attachments named by their app link.
// Each distinct image is loaded once and shown as the transparent placeholder until then; an image the text stops
// naming is aborted and released, and unmounting aborts them all.
export function useAuthenticatedMarkdownImages(markdown: string, enabled = true, readSource?: AttachmentImageReadSource): string {
  const refs = React.useMemo(() => (enabled ? findInternalMarkdownImageUrls(markdown) : []), [markdown, enabled]);
  const sourceKey = readSource?.key ?? '';
  const wantedKey = refs.map((ref) => identityOf(ref, sourceKey)).join('\n');
  const [loaded, setLoaded] = React.useState<ReadonlyMap<string, Loaded>>(EMPTY);
  const loads = React.useRef(new Map<string, Load>());
  const source = React.useRef(readSource);
  React.useLayoutEffect(() => {
    source.current = readSource;
  });

  React.useEffect(() => {
    const wanted = new Map(refs.map((ref) => [identityOf(ref, sourceKey), ref]));
    const current = loads.current;
    for (const [identity, entry] of current) {
      if (wanted.has(identity)) continue;
      entry.controller.abort();
      release(entry.image);
      current.delete(identity);
    }
    for (const [identity, ref] of wanted) {
      if (current.has(identity)) continue;
      const entry: Load = { controller: new AbortController() };
      current.set(identity, entry);
      const settle = (result: Omit<Loaded, 'load'>) => {
        if (current.get(identity) !== entry) {
          release(result.image);
          return;
        }
        entry.image = result.image;
        setLoaded((prev) => {
          const next = new Map([...prev].filter(([, was]) => !was.load.controller.signal.aborted));
          return next.set(identity, { ...result, load: entry });
        });
      };
      load(ref, source.current, entry.controller.signal).then(
        (image) => settle({ image }),
        () => {
          if (!entry.controller.signal.aborted) settle({ failed: true });
        },
      );
    }
    // refs change with wantedKey
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wantedKey]);

  React.useEffect(() => {
    const current = loads.current;
    return () => {
      for (const entry of current.values()) {
        entry.controller.abort();
        release(entry.image);
      }
      current.clear();
    };
  }, []);

  return React.useMemo(() => {
    if (!refs.length) return markdown;
    const replacements = new Map<string, string>();
    for (const ref of refs) {
      const found = loaded.get(identityOf(ref, sourceKey));
      const state = found && !found.load.controller.signal.aborted ? found : undefined;
      if (state?.image) replacements.set(ref.url, state.image.url);
      // A failed attachment image becomes a plain link; a failed file-system image keeps its URL.
      else if (state?.failed) replacements.set(ref.url, ref.kind === 'attachment' ? '' : ref.url);
    }
    return blockUnresolvedMarkdownImageUrls(replaceMarkdownImageUrls(markdown, replacements), replacements);
  }, [markdown, refs, loaded, sourceKey]);
}
