import { closesFence, parseFenceOpen } from './code';
import { MAX_SEGMENT_CHARS } from './constants';

export type Segment =
  | { type: 'code'; language: string; content: string; start: number }
  | { type: 'table'; content: string; start: number }
  | { type: 'markdown'; content: string; start: number };

function isTableRow(line: string): boolean {
  const t = line.trim();
  return t.length >= 2 && t.startsWith('|') && t.endsWith('|');
}

function isDelimiterRow(line: string): boolean {
  return isTableRow(line) && /^\|(?:\s*:?-+:?\s*\|)+$/.test(line.trim().replace(/\s+/g, ' ').replace(/ /g, ''));
}

function sliceLong(text: string): string[] {
  const out: string[] = [];
  for (let i = 0; i < text.length; i += MAX_SEGMENT_CHARS) out.push(text.slice(i, i + MAX_SEGMENT_CHARS));
  return out;
}

// Markdown between code and tables, packed into pieces of at most MAX_SEGMENT_CHARS from whole paragraphs.
function packMarkdown(text: string, start: number, into: Segment[]): void {
  if (!text.trim()) return;
  if (text.length <= MAX_SEGMENT_CHARS) {
    into.push({ type: 'markdown', content: text, start });
    return;
  }
  const pieces: string[] = [];
  for (const paragraph of text.split('\n\n')) {
    if (paragraph.length <= MAX_SEGMENT_CHARS) pieces.push(paragraph);
    else {
      let current = '';
      for (const line of paragraph.split('\n')) {
        if (line.length > MAX_SEGMENT_CHARS) {
          if (current) pieces.push(current);
          current = '';
          pieces.push(...sliceLong(line));
        } else if (current && current.length + 1 + line.length > MAX_SEGMENT_CHARS) {
          pieces.push(current);
          current = line;
        } else current = current ? `${current}\n${line}` : line;
      }
      if (current) pieces.push(current);
    }
  }
  let current = '';
  let offset = start;
  let pieceStart = start;
  const push = () => {
    if (current) into.push({ type: 'markdown', content: current, start: pieceStart });
  };
  for (const piece of pieces) {
    if (current && current.length + 2 + piece.length > MAX_SEGMENT_CHARS) {
      push();
      current = '';
    }
    if (!current) pieceStart = offset;
    current = current ? `${current}\n\n${piece}` : piece;
    offset += piece.length + 2;
  }
  push();
}

export function splitSegments(text: string): Segment[] {
  const segments: Segment[] = [];
  const lines = text.split('\n');
  const starts: number[] = [];
  let pos = 0;
  for (const line of lines) {
    starts.push(pos);
    pos += line.length + 1;
  }
  let mdFrom = 0;
  const flushMarkdown = (toLine: number) => {
    if (toLine > mdFrom) packMarkdown(lines.slice(mdFrom, toLine).join('\n'), starts[mdFrom], segments);
  };
  let i = 0;
  while (i < lines.length) {
    const open = parseFenceOpen(lines[i]);
    if (open) {
      let close = lines.length;
      for (let j = i + 1; j < lines.length; j += 1) {
        if (closesFence(lines[j], open.fence)) {
          close = j;
          break;
        }
      }
      flushMarkdown(i);
      segments.push({
        type: 'code',
        language: open.info.trim().split(/\s+/)[0] ?? '',
        content: lines.slice(i + 1, close).join('\n'),
        start: starts[i],
      });
      i = close + 1;
      mdFrom = i;
      continue;
    }
    if (isTableRow(lines[i]) && i + 2 < lines.length + 1 && lines[i + 1] !== undefined && isDelimiterRow(lines[i + 1]) && lines[i + 2] !== undefined && isTableRow(lines[i + 2])) {
      let end = i + 2;
      while (end < lines.length && isTableRow(lines[end])) end += 1;
      flushMarkdown(i);
      segments.push({ type: 'table', content: lines.slice(i, end).join('\n'), start: starts[i] });
      i = end;
      mdFrom = i;
      continue;
    }
    i += 1;
  }
  flushMarkdown(lines.length);
  return segments;
}
