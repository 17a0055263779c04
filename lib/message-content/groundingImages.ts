import { safeWebUrl, displayHost } from './webUrl';

// Image results among an answer's grounding sources, drawn as small cards under it.

export const GROUNDING_IMAGE_SOURCES_MAX = 3;

export interface GroundingImageSource {
  key: string;
  /** Tried first, then the thumbnail; a card whose images all fail shows a text instead. */
  imageUrls: string[];
  pageUrl: string;
  host: string;
  title: string;
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

/**
 * The image-type sources whose media URL and page URL are both safe web addresses, one per media URL, at most three.
 */
export function groundingImageSources(metadata: unknown): GroundingImageSource[] {
  const sources = (metadata as { sources?: unknown } | null | undefined)?.sources;
  if (!Array.isArray(sources)) return [];
  const seen = new Set<string>();
  const out: GroundingImageSource[] = [];
  for (const raw of sources) {
    if (out.length >= GROUNDING_IMAGE_SOURCES_MAX) break;
    if (!raw || typeof raw !== 'object') continue;
    const source = raw as Record<string, unknown>;
    if (source.type !== 'image') continue;
    const media = safeWebUrl(source.mediaUrl ?? source.imageUrl);
    const page = safeWebUrl(source.url ?? source.pageUrl);
    if (!media || !page || seen.has(media.href)) continue;
    seen.add(media.href);
    const thumbnail = safeWebUrl(source.thumbnailUrl);
    const imageUrls = [media.href, ...(thumbnail && thumbnail.href !== media.href ? [thumbnail.href] : [])];
    const host = displayHost(page);
    out.push({
      key: media.href,
      imageUrls,
      pageUrl: page.href,
      host,
      title: text(source.title) ?? text(source.label) ?? text(source.filename) ?? host,
    });
  }
  return out;
}
