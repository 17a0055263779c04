// Fenced-code and inline-code scanning shared by the text steps. Everything here is a single forward pass.

export interface FenceInfo {
  indent: string;
  fence: string;
  info: string;
}

export function parseFenceOpen(line: string): FenceInfo | undefined {
  let i = 0;
  while (i < line.length && i < 3 && line[i] === ' ') i += 1;
  const ch = line[i];
  if (ch !== '`' && ch !== '~') return undefined;
  let j = i;
  while (line[j] === ch) j += 1;
  if (j - i < 3) return undefined;
  const info = line.slice(j);
  if (ch === '`' && info.includes('`')) return undefined;
  return { indent: line.slice(0, i), fence: line.slice(i, j), info };
}

export function closesFence(line: string, fence: string): boolean {
  return line.trimStart().startsWith(fence);
}

export interface TextPart {
  code: boolean;
  text: string;
}

// Splits text into fenced code blocks (fence lines included) and the rest; an unclosed fence runs to the end.
export function splitFencedCode(text: string): TextPart[] {
  const parts: TextPart[] = [];
  const lines = text.split('\n');
  let buf: string[] = [];
  let inCode = false;
  let fence = '';
  const flush = (code: boolean) => {
    if (buf.length) parts.push({ code, text: buf.join('\n') });
    buf = [];
  };
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    if (!inCode) {
      const open = parseFenceOpen(line);
      if (open) {
        flush(false);
        inCode = true;
        fence = open.fence;
      }
      buf.push(line);
    } else {
      buf.push(line);
      if (closesFence(line, fence)) {
        flush(true);
        inCode = false;
      }
    }
  }
  flush(inCode);
  // Re-attach the newlines that split() took between parts.
  return parts.map((part, index) => (index < parts.length - 1 ? { ...part, text: `${part.text}\n` } : part));
}

export function outsideMarkdownCode(text: string, fn: (part: string) => string): string {
  return splitFencedCode(text)
    .map((part) => (part.code ? part.text : fn(part.text)))
    .join('');
}

function runLength(text: string, at: number): number {
  let j = at;
  while (text.charCodeAt(j) === 96) j += 1;
  return j - at;
}

function blankLineAt(text: string, at: number): boolean {
  // at points to a "\n"; a blank line follows when only spaces or tabs come before the next "\n".
  let j = at + 1;
  while (j < text.length && (text[j] === ' ' || text[j] === '\t')) j += 1;
  return j >= text.length ? false : text[j] === '\n';
}

// Splits text into inline code spans and the rest. A span runs from a run of backticks to the next run of the same
// length; an unclosed one runs to the next blank line. Each character is visited at most twice.
export function splitInlineCode(text: string, maxRun = Infinity): TextPart[] {
  const parts: TextPart[] = [];
  let last = 0;
  let i = 0;
  while (i < text.length) {
    if (text.charCodeAt(i) !== 96) {
      i += 1;
      continue;
    }
    const n = runLength(text, i);
    if (n > maxRun) {
      i += n;
      continue;
    }
    let j = i + n;
    let end = -1;
    let stop = text.length;
    while (j < text.length) {
      const c = text.charCodeAt(j);
      if (c === 10 && blankLineAt(text, j)) {
        stop = j;
        break;
      }
      if (c === 96) {
        const m = runLength(text, j);
        if (m === n) {
          end = j + m;
          break;
        }
        j += m;
        continue;
      }
      j += 1;
    }
    if (end < 0) {
      if (maxRun !== Infinity) {
        i += n;
        continue;
      }
      end = stop;
    }
    if (i > last) parts.push({ code: false, text: text.slice(last, i) });
    parts.push({ code: true, text: text.slice(i, end) });
    last = end;
    i = end;
  }
  if (last < text.length) parts.push({ code: false, text: text.slice(last) });
  return parts;
}

export function outsideInlineCode(text: string, fn: (part: string) => string, maxRun = Infinity): string {
  return splitInlineCode(text, maxRun)
    .map((part) => (part.code ? part.text : fn(part.text)))
    .join('');
}

export function utf8Length(text: string): number {
  let total = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c < 0x80) total += 1;
    else if (c < 0x800) total += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      total += 4;
      i += 1;
    } else total += 3;
  }
  return total;
}

function isIndentedCodeLine(line: string): boolean {
  return /^( {4}|\t)/.test(line);
}

// Runs fn over the lines that are not indented code (an indented line after a blank line, outside lists).
export function outsideIndentedCode(text: string, fn: (chunk: string) => string): string {
  const lines = text.split('\n');
  const out: string[] = [];
  let chunk: string[] = [];
  let inList = false;
  let prevBlank = true;
  let inCode = false;
  const flush = () => {
    if (chunk.length) out.push(fn(chunk.join('\n')));
    chunk = [];
  };
  for (const line of lines) {
    const blank = line.trim() === '';
    if (!blank && !isIndentedCodeLine(line)) inList = /^\s{0,3}(?:>\s*)*(?:[-+*]|\d{1,9}[.)])\s/.test(line) || (inList && !prevBlank);
    const code = !blank && isIndentedCodeLine(line) && !inList && (prevBlank || inCode);
    if (code) {
      flush();
      out.push(line);
      inCode = true;
    } else {
      if (!blank) inCode = false;
      chunk.push(line);
    }
    prevBlank = blank;
  }
  flush();
  return out.join('\n');
}
