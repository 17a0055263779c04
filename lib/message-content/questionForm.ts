import { isSupportedFormField, type FormField } from '@/lib/messages';

// The agent's questions as a form: which fields are drawn, their starting values, what counts as filled in and the
// answer object that is sent. The drawing lives with the message content components.

export type QuestionFieldKind = 'text' | 'number' | 'toggle' | 'select' | 'radio' | 'chips';

export interface QuestionOptionPreview {
  /** "html" is only ever drawn in a sandboxed frame; everything else as markdown text. */
  kind: 'html' | 'markdown';
  content: string;
}

export interface QuestionOption {
  value: string;
  label: string;
  description?: string;
  preview?: QuestionOptionPreview;
}

export interface QuestionField {
  kind: QuestionFieldKind;
  name: string;
  label: string;
  description?: string;
  placeholder?: string;
  required: boolean;
  options: QuestionOption[];
  /** Chips only: one choice instead of several. */
  singleChoice: boolean;
  defaultValue: unknown;
}

export type QuestionValue = string | boolean | string[];
export type QuestionValues = Record<string, QuestionValue>;

export const ANSWER_PREVIEW_MAX_CHARS = 80;

const asText = (value: unknown): string | undefined => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : undefined);

function parsePreview(raw: unknown): QuestionOptionPreview | undefined {
  if (typeof raw === 'string') return raw.trim() ? { kind: /^\s*</.test(raw) ? 'html' : 'markdown', content: raw } : undefined;
  if (!raw || typeof raw !== 'object') return undefined;
  const record = raw as Record<string, unknown>;
  const html = asText(record.html);
  if (html) return { kind: 'html', content: html };
  const content = asText(record.content) ?? asText(record.markdown) ?? asText(record.text);
  if (!content) return undefined;
  const type = asText(record.type)?.toLowerCase();
  return { kind: type === 'html' ? 'html' : 'markdown', content };
}

/** An option as the service sends it: a plain text, or a record with value, label, description and preview. */
export function normalizeQuestionOption(raw: unknown): QuestionOption | null {
  const text = asText(raw);
  if (text !== undefined) return text.trim() ? { value: text, label: text } : null;
  if (!raw || typeof raw !== 'object') return null;
  const record = raw as Record<string, unknown>;
  const value = asText(record.value) ?? asText(record.label) ?? asText(record.text);
  if (value === undefined || !value.trim()) return null;
  const option: QuestionOption = { value, label: asText(record.label) ?? asText(record.text) ?? value };
  const description = asText(record.description);
  if (description) option.description = description;
  const preview = parsePreview(record.preview);
  if (preview) option.preview = preview;
  return option;
}

export function normalizeQuestionOptions(raw: unknown): QuestionOption[] {
  return Array.isArray(raw) ? raw.map(normalizeQuestionOption).filter((option): option is QuestionOption => option !== null) : [];
}

/** The supported fields with a name, in order; anything else is left out of the form. */
export function questionFields(fields: readonly FormField[] | null | undefined): QuestionField[] {
  const out: QuestionField[] = [];
  for (const raw of fields ?? []) {
    if (!isSupportedFormField(raw)) continue;
    const name = asText(raw.name) ?? asText(raw.id) ?? asText(raw.key);
    if (!name) continue;
    out.push({
      kind: raw.type as QuestionFieldKind,
      name,
      label: asText(raw.label) ?? asText(raw.title) ?? name,
      description: asText(raw.description),
      placeholder: asText(raw.placeholder),
      required: raw.required === true,
      options: normalizeQuestionOptions(raw.options),
      singleChoice: raw.multiple === false || raw.multiSelect === false || raw.maxSelections === 1 || raw.single === true,
      defaultValue: raw.default ?? raw.defaultValue,
    });
  }
  return out;
}

/** An optional minus, digits and at most one decimal point: what a number field lets through while typing. */
export function isNumberInput(text: string): boolean {
  return /^-?\d*\.?\d*$/.test(text);
}

function chipsDefault(value: unknown, singleChoice: boolean): string[] {
  const list = Array.isArray(value)
    ? value.map(asText).filter((item): item is string => item !== undefined)
    : typeof value === 'string'
      ? value.split(',')
      : [];
  const trimmed = list.map((item) => item.trim()).filter(Boolean);
  return singleChoice ? trimmed.slice(0, 1) : trimmed;
}

export function initialFieldValue(field: QuestionField): QuestionValue {
  const value = field.defaultValue;
  switch (field.kind) {
    case 'toggle':
      return value === true || value === 'true';
    case 'chips':
      return chipsDefault(value, field.singleChoice);
    default:
      return asText(value) ?? '';
  }
}

export function initialQuestionValues(fields: readonly QuestionField[]): QuestionValues {
  return Object.fromEntries(fields.map((field) => [field.name, initialFieldValue(field)]));
}

function parsedNumber(text: string): number | undefined {
  if (!text.trim() || !/\d/.test(text) || !isNumberInput(text.trim())) return undefined;
  const value = Number(text.trim());
  return Number.isFinite(value) ? value : undefined;
}

export function fieldHasValue(field: QuestionField, value: QuestionValue | undefined): boolean {
  switch (field.kind) {
    case 'toggle':
      return typeof value === 'boolean';
    case 'chips':
      return Array.isArray(value) && value.length > 0;
    case 'number':
      return typeof value === 'string' && parsedNumber(value) !== undefined;
    default:
      return typeof value === 'string' && value.trim() !== '';
  }
}

/** A field may be left as it is when it is optional; a number field that holds text that is no number never. */
export function isFieldValid(field: QuestionField, value: QuestionValue | undefined): boolean {
  if (field.kind === 'number' && typeof value === 'string' && value.trim() && parsedNumber(value) === undefined) return false;
  return !field.required || fieldHasValue(field, value);
}

export function areQuestionValuesValid(fields: readonly QuestionField[], values: QuestionValues): boolean {
  return fields.every((field) => isFieldValid(field, values[field.name]));
}

/** The answer sent for a form: field name to value, numbers as numbers, a single-choice chip as its one value. */
export function questionAnswerObject(fields: readonly QuestionField[], values: QuestionValues): Record<string, unknown> {
  const answer: Record<string, unknown> = {};
  for (const field of fields) {
    const value = values[field.name];
    if (field.kind === 'number') {
      const number = typeof value === 'string' ? parsedNumber(value) : undefined;
      if (number !== undefined) answer[field.name] = number;
    } else if (field.kind === 'chips') {
      const list = Array.isArray(value) ? value : [];
      answer[field.name] = field.singleChoice ? (list[0] ?? '') : list;
    } else if (field.kind === 'toggle') {
      answer[field.name] = value === true;
    } else {
      answer[field.name] = typeof value === 'string' ? value : '';
    }
  }
  return answer;
}

/** The answer as the confirmed box shows it: at most 80 characters, then "...". */
export function answerPreview(answer: string): string {
  const chars = Array.from(answer);
  return chars.length > ANSWER_PREVIEW_MAX_CHARS ? `${chars.slice(0, ANSWER_PREVIEW_MAX_CHARS).join('')}...` : answer;
}
