import { questionFields, type QuestionField } from '@/lib/message-content';
import type { FormField } from '@/lib/messages';

// A form answer as the text of the user's message to the session: each answered field's label as a quote, then its
// value, escaped so that nothing the user typed turns into Markdown.

const MARKDOWN_PUNCTUATION = /[\\`*_{}[#+\-.!|~<>]/g;

/** Escapes Markdown punctuation (parentheses and "]" stay) and a leading "1)" list marker. */
export function escapeSessionMarkdown(text: string): string {
  return text
    .replace(MARKDOWN_PUNCTUATION, (c) => `\\${c}`)
    .split('\n')
    .map((line) => line.replace(/^(\s*\d+)\)/, '$1\\)'))
    .join('\n');
}

const quote = (label: string) =>
  escapeSessionMarkdown(label)
    .split('\n')
    .map((line) => `> ${line}`)
    .join('\n');

function labelOf(field: QuestionField, value: string): string {
  return field.options.find((option) => option.value === value)?.label ?? value;
}

/** The value as text, or null when the field has none. */
function valueText(field: QuestionField, value: unknown): string | null {
  if (value === undefined || value === null) return null;
  if (field.kind === 'toggle') return typeof value === 'boolean' ? String(value) : null;
  if (field.kind === 'number') return typeof value === 'number' && Number.isFinite(value) ? String(value) : typeof value === 'string' && value.trim() ? value.trim() : null;
  if (Array.isArray(value)) {
    const labels = value.filter((v): v is string => typeof v === 'string' && v !== '').map((v) => labelOf(field, v));
    return labels.length ? labels.join(', ') : null;
  }
  if (typeof value !== 'string' || value.trim() === '') return null;
  return field.options.length ? labelOf(field, value) : value;
}

/**
 * The text of a form answer: per answered field its quoted label and value. When no field has a value the fields
 * are listed by label alone. An answer that is not a JSON object, or a question without fields, stays as it is.
 */
export function formatSessionFormAnswer(answer: string, fields: readonly FormField[] | null | undefined): string {
  const list = questionFields(fields);
  if (!list.length) return answer;
  let parsed: unknown;
  try {
    parsed = JSON.parse(answer);
  } catch {
    return answer;
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return answer;
  const values = parsed as Record<string, unknown>;
  const answered = list.map((field) => ({ field, text: valueText(field, values[field.name]) }));
  if (answered.every((entry) => entry.text === null)) return list.map((field) => quote(field.label)).join('\n\n');
  return answered
    .filter((entry) => entry.text !== null)
    .map(({ field, text }) => `${quote(field.label)}\n${escapeSessionMarkdown(text as string)}`)
    .join('\n\n');
}
