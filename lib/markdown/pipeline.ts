import { buildCitationNumberMap, normalizeFenceClosingsWithTrailingCitations, stripCitationLinksFromMarkdownCode, type CitationNumberMap } from './citations';
import { cleanseMessage } from './cleanse';
import { unwrapMathCodeFences } from './math';
import { preprocessMarkdownCached } from './preprocess';
import { splitSegments, type Segment } from './segments';

export interface PreparedMessage {
  segments: Segment[];
  citationNumberMap: CitationNumberMap;
  // The cleansed text before segmenting, for single-line previews.
  cleansed: string;
}

// Steps after grounding: cleanse, split fence lines from trailing citations, unwrap math fences, segment, number
// citations, then preprocess each non-code segment.
export function prepareMessageMarkdown(content: string, citationNumberMap?: CitationNumberMap): PreparedMessage {
  const cleansed = unwrapMathCodeFences(normalizeFenceClosingsWithTrailingCitations(cleanseMessage(content)));
  const raw = splitSegments(cleansed);
  const map = citationNumberMap ?? buildCitationNumberMap(raw);
  const segments = raw.map((segment): Segment =>
    segment.type === 'code'
      ? { ...segment, content: stripCitationLinksFromMarkdownCode(segment.content) }
      : { ...segment, content: preprocessMarkdownCached(segment.content, map) },
  );
  return { segments, citationNumberMap: map, cleansed };
}
