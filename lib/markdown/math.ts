import { closesFence, outsideIndentedCode, outsideInlineCode, parseFenceOpen } from './code';

const MATH_FENCE_LANGS = new Set(['', 'math', 'latex', 'tex', 'katex']);
const MAX_PAIR_DISTANCE = 50;

export function looksLikeTex(content: string): boolean {
  if (content.includes('](') || /https?:\/\//i.test(content)) return false;
  return content.includes('=') || content.includes('^') || /\\[A-Za-z]/.test(content);
}

function quotePrefix(line: string): { prefix: string; rest: string } {
  const m = /^((?:[ \t]{0,3}>[ \t]?)*)/.exec(line);
  const prefix = m ? m[1] : '';
  return { prefix, rest: line.slice(prefix.length) };
}

function isDisplayDollarLine(line: string): boolean {
  return quotePrefix(line).rest.trim() === '$$';
}

function hasBlockStructure(lines: string[]): boolean {
  let prevBlank = true;
  for (const raw of lines) {
    const line = quotePrefix(raw).rest;
    if (/^\s{0,3}#{1,6}(\s|$)/.test(line)) return true;
    if (parseFenceOpen(line)) return true;
    if (/^\s{0,3}([-*_])(\s*\1){2,}\s*$/.test(line)) return true;
    if (/^\s{0,3}<[A-Za-z/!?]/.test(line)) return true;
    if (prevBlank && /^( {4}|\t)\S/.test(line)) return true;
    if (/^\s{0,3}(>|[-+*]\s|\d{1,9}[.)]\s)/.test(line)) return true;
    prevBlank = line.trim() === '';
  }
  return false;
}

// Pairs of "$$" lines: kept as display math only when the content is TeX and holds no other markdown block.
function pairDisplayBlocks(lines: string[]): string[] {
  const candidates: number[] = [];
  lines.forEach((line, index) => {
    if (isDisplayDollarLine(line)) candidates.push(index);
  });
  if (candidates.length < 2) return lines;
  const out = [...lines];
  let c = 0;
  while (c + 1 < candidates.length) {
    const open = candidates[c];
    const close = candidates[c + 1];
    const sameContainer = quotePrefix(lines[open]).prefix.trim() === quotePrefix(lines[close]).prefix.trim();
    const inner = lines.slice(open + 1, close).map((l) => quotePrefix(l).rest);
    const body = inner.join('\n');
    const ok =
      sameContainer &&
      close - open <= MAX_PAIR_DISTANCE &&
      !body.includes('`') &&
      looksLikeTex(body) &&
      !hasBlockStructure(inner);
    if (!ok) {
      c += 1;
      continue;
    }
    const paragraphs = body.split(/\n[ \t]*\n/).filter((p) => p.trim());
    if (paragraphs.length > 1) {
      const prefix = quotePrefix(lines[open]).prefix;
      const gathered = ['\\begin{gathered}', paragraphs.join('\n\\\\\n'), '\\end{gathered}'].join('\n').split('\n');
      out.splice(open + 1, close - open - 1, ...gathered.map((l) => prefix + l));
      for (let k = open + 1; k < close; k += 1) out[k] = out[k] ?? '';
      // Line counts changed: finish on the rewritten list.
      return [...out.slice(0, open + gathered.length + 2), ...pairDisplayBlocks(out.slice(open + gathered.length + 2))];
    }
    c += 2;
  }
  return out;
}

function isBoundaryBefore(ch: string | undefined): boolean {
  return ch === undefined || /[\s!-/:-@[-`{-~]/.test(ch);
}

function isBoundaryAfter(ch: string | undefined): boolean {
  return ch === undefined || /[\s!-/:-@[-`{-~]/.test(ch);
}

const MONEY_RANGE_RE = /^\d[\d,]*(?:\.\d+)?[kKmMbB]?\s+(?:or|to|and)\s+$/;
const MONEY_RE = /(\$\$?)(\d[\d,]*(?:\.\d+)?[kKmMbB]?\s+(?:or|to|and)\s+)(\$\$?)(\d[\d,]*(?:\.\d+)?[kKmMbB]?)/g;

function escapeMoneyRanges(text: string): string {
  if (!text.includes('$')) return text;
  return text.replace(MONEY_RE, (m, open: string, mid: string, close: string, tail: string, offset: number) => {
    if (!isBoundaryBefore(text[offset - 1]) || !MONEY_RANGE_RE.test(mid)) return m;
    if (!isBoundaryAfter(text[offset + m.length])) return m;
    const esc = (d: string) => d.replace(/\$/g, '\\$');
    return `${esc(open)}${mid}${esc(close)}${tail}`;
  });
}

// Replaces open…close pairs that sit on one line, the first close after each open (as a lazy match would), in one
// pass: the next close and the next newline are found once and reused while the scan is before them.
function replaceDelimited(
  text: string,
  open: string,
  close: string,
  fn: (content: string, offset: number, whole: string, length: number) => string,
): string {
  let out = '';
  let last = 0;
  let i = 0;
  let nextClose = -2;
  let nextNewline = -2;
  while (i < text.length) {
    const at = text.indexOf(open, i);
    if (at < 0) break;
    if (nextClose !== -1 && nextClose < at + open.length) nextClose = text.indexOf(close, at + open.length);
    if (nextClose < 0) break;
    if (nextNewline !== -1 && nextNewline < at) nextNewline = text.indexOf('\n', at);
    if (nextNewline >= 0 && nextNewline < nextClose) {
      i = nextNewline + 1;
      continue;
    }
    const length = nextClose + close.length - at;
    const replacement = fn(text.slice(at + open.length, nextClose), at, text, length);
    out += text.slice(last, at) + replacement;
    last = at + length;
    i = last;
  }
  return last === 0 ? text : out + text.slice(last);
}

function convertLatexInline(text: string): string {
  if (!text.includes('\\(') && !text.includes('\\[')) return text;
  let out = replaceDelimited(text, '\\(', '\\)', (content) =>
    /https?:\/\//i.test(content) || !content.trim() ? `\\(${content}\\)` : `$${content.trim()}$`,
  );
  out = replaceDelimited(out, '\\[', '\\]', (content, offset, whole, length) => {
    const m = `\\[${content}\\]`;
    if (/https?:\/\//i.test(content)) return m;
    // Alone on its line, quote markers aside: both scans stop at the first other character.
    let b = offset - 1;
    while (b >= 0 && (whole[b] === ' ' || whole[b] === '\t' || whole[b] === '>')) b -= 1;
    let a = offset + length;
    while (a < whole.length && (whole[a] === ' ' || whole[a] === '\t')) a += 1;
    const alone = (b < 0 || whole[b] === '\n') && (a >= whole.length || whole[a] === '\n');
    if (alone || /[\\^_=]/.test(content)) return `$$${content.trim()}$$`;
    return m;
  });
  return out;
}

// Multi-line "\[" … "\]" display blocks.
function convertLatexDisplayLines(lines: string[]): string[] {
  const out = [...lines];
  for (let i = 0; i < out.length; i += 1) {
    const { prefix, rest } = quotePrefix(out[i]);
    if (rest.trim() !== '\\[') continue;
    for (let j = i + 1; j < out.length && j - i <= MAX_PAIR_DISTANCE; j += 1) {
      const r = quotePrefix(out[j]).rest.trim();
      if (r === '\\]') {
        out[i] = `${prefix}$$`;
        out[j] = `${quotePrefix(out[j]).prefix}$$`;
        i = j;
        break;
      }
    }
  }
  return out;
}

// "[" and "]" lines (or "[ content ]") standing for display math.
function convertBracketLines(lines: string[]): string[] {
  const out = [...lines];
  for (let i = 0; i < out.length; i += 1) {
    const { prefix, rest } = quotePrefix(out[i]);
    const single = /^\s*\[ (.+) \]\s*$/.exec(rest);
    if (single && looksLikeTex(single[1])) {
      out[i] = `${prefix}$$${single[1]}$$`;
      continue;
    }
    if (rest.trim() !== '[') continue;
    for (let j = i + 1; j < out.length && j - i <= MAX_PAIR_DISTANCE; j += 1) {
      const r = quotePrefix(out[j]).rest.trim();
      if (r === '') break;
      if (r === ']') {
        const body = out.slice(i + 1, j).join('\n');
        if (looksLikeTex(body)) {
          out[i] = `${prefix}$$`;
          out[j] = `${quotePrefix(out[j]).prefix}$$`;
        }
        i = j;
        break;
      }
    }
  }
  return out;
}

function codeSpanMath(text: string): string {
  if (!text.includes('`$')) return text;
  return text.replace(/`(\$\$?)([^`$\n]+)\1`/g, (_m, d: string, body: string) => `${d}${body}${d}`);
}

export function normalizeMathDelimiters(text: string): string {
  if (!text.includes('$') && !text.includes('\\') && !text.includes('[')) return text;
  return outsideIndentedCode(text, (chunk) => {
    let lines = chunk.split('\n');
    lines = pairDisplayBlocks(lines);
    lines = convertLatexDisplayLines(lines);
    lines = convertBracketLines(lines);
    const joined = lines.join('\n');
    return outsideInlineCode(codeSpanMath(joined), (plain) => convertLatexInline(escapeMoneyRanges(plain)), 3);
  });
}

function isBlockMathLine(rest: string): boolean {
  const t = rest.trim();
  return t === '$$' || (t.length > 4 && t.startsWith('$$') && t.endsWith('$$'));
}

export function normalizeBlockMathSpacing(text: string): string {
  if (!text.includes('$$')) return text;
  const lines = text.split('\n');
  const out: string[] = [];
  let open = false;
  for (let i = 0; i < lines.length; i += 1) {
    const { prefix, rest } = quotePrefix(lines[i]);
    const t = rest.trim();
    const single = t.length > 4 && t.startsWith('$$') && t.endsWith('$$') && !open;
    const opens = t === '$$' && !open;
    const closes = t === '$$' && open;
    const blankPrefix = prefix.trimEnd();
    if ((single || opens) && out.length && quotePrefix(out[out.length - 1]).rest.trim() !== '') out.push(blankPrefix);
    out.push(lines[i]);
    if (opens) open = true;
    else if (closes) open = false;
    if ((single || closes) && i + 1 < lines.length && quotePrefix(lines[i + 1]).rest.trim() !== '') out.push(blankPrefix);
  }
  void isBlockMathLine;
  return out.join('\n');
}

function unwrapFence(lang: string, indent: string, body: string[]): string[] | undefined {
  const trimmed = body.join('\n').trim();
  const display = /^\$\$([\s\S]*)\$\$$/.exec(trimmed);
  if (display && !display[1].includes('$$')) return body.filter((l, idx, arr) => !(l.trim() === '' && (idx === 0 || idx === arr.length - 1)));
  if (lang !== 'math') return undefined;
  const inline = /^\$([^$]+)\$$/.exec(trimmed);
  if (inline) return [`${indent}$$`, `${indent}${inline[1].trim()}`, `${indent}$$`];
  const latex = /^\\\[([\s\S]*)\\\]$/.exec(trimmed) ?? /^\\\(([\s\S]*)\\\)$/.exec(trimmed);
  if (latex && !/\\[[\]()]/.test(latex[1])) {
    const inner = latex[1].split('\n').map((l) => l.trim()).filter(Boolean);
    return [`${indent}$$`, ...inner.map((l) => indent + l), `${indent}$$`];
  }
  if (!trimmed.includes('$') && !/\\[[(]/.test(trimmed)) return [`${indent}$$`, ...body, `${indent}$$`];
  return undefined;
}

export function unwrapMathCodeFences(text: string): string {
  if (!text.includes('```') && !text.includes('~~~')) return text;
  const lines = text.split('\n');
  const out: string[] = [];
  for (let i = 0; i < lines.length; i += 1) {
    const open = parseFenceOpen(lines[i]);
    if (!open) {
      out.push(lines[i]);
      continue;
    }
    let close = -1;
    for (let j = i + 1; j < lines.length; j += 1) {
      if (closesFence(lines[j], open.fence)) {
        close = j;
        break;
      }
    }
    if (close < 0) {
      out.push(...lines.slice(i));
      break;
    }
    const lang = open.info.trim().split(/\s+/)[0].toLowerCase();
    const body = lines.slice(i + 1, close);
    const replaced = MATH_FENCE_LANGS.has(lang) ? unwrapFence(lang, open.indent, body) : undefined;
    out.push(...(replaced ?? lines.slice(i, close + 1)));
    i = close;
  }
  return out.join('\n');
}
