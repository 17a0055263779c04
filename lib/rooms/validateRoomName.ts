import { useCallback, useState } from 'react';

import { t as defaultT } from '@/lib/i18n';

// The room-name check of the create and rename forms. Lengths count code points, so one emoji is one character.

export const MAX_ROOM_NAME_LENGTH = 30;
/** The text field's own cap, in UTF-16 units. */
export const ROOM_NAME_INPUT_MAX_UNITS = 200;

export type Translate = (key: string, defaultValue: string, options?: Record<string, unknown>) => string;

// Control, format, separators, default-ignorable, non-characters and the blank braille pattern: nothing a name may
// hide. The joiners and variation selectors that emoji sequences need are allowed.
const INVISIBLE = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Default_Ignorable_Code_Point}\p{Noncharacter_Code_Point}\u2800]/u;
const ALLOWED_INVISIBLE = /[\u200C\u200D\uFE0E\uFE0F]|\uDB40[\uDD00-\uDDEF]/g;
const VISIBLE = /[\p{L}\p{N}\p{P}\p{S}]/u;
const CONSECUTIVE_SPACES = /\s{2,}/u;

function codePointLength(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    // A high surrogate followed by a low one is one code point.
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i += 1;
    }
    n += 1;
  }
  return n;
}

/** The reason a room name is refused, or nothing when it is fine. */
export function validateRoomName(
  t: Translate,
  name: string,
  existingName?: string | null,
  maxLength: number = MAX_ROOM_NAME_LENGTH,
): string | undefined {
  if (existingName !== undefined && existingName !== null && name === existingName) {
    return t('rooms:nameCheck.unchanged', 'Name must be different from the existing name');
  }
  const trimmed = name.trim();
  if (codePointLength(trimmed) > maxLength) {
    return t('rooms:nameCheck.tooLong', 'Name must be less than {{maxLength}} characters', { maxLength });
  }
  if (INVISIBLE.test(trimmed.replace(ALLOWED_INVISIBLE, ''))) {
    return t('rooms:nameCheck.invisible', 'Name cannot contain control or invisible characters');
  }
  if (!VISIBLE.test(trimmed)) return t('rooms:nameCheck.required', 'Name is required');
  if (CONSECUTIVE_SPACES.test(trimmed)) return t('rooms:nameCheck.consecutiveSpaces', 'Name cannot contain consecutive spaces');
  return undefined;
}

/** The last check result of a form's room name. */
export function useValidateRoomName(existingName?: string | null) {
  const [error, setError] = useState<string | undefined>(undefined);
  const validate = useCallback(
    (name: string, maxLength?: number) => {
      const result = validateRoomName(defaultT as Translate, name, existingName, maxLength);
      setError(result);
      return result;
    },
    [existingName],
  );
  return { error, validate, clear: () => setError(undefined) };
}
