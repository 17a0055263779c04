import { validateRoomName } from './validateRoomName';

// The English defaults, with their placeholders filled in.
const t = (_key: string, text: string, options?: Record<string, unknown>) =>
  text.replace(/\{\{(\w+)\}\}/g, (_m, name: string) => String(options?.[name]));

const check = (name: string, existing?: string) => validateRoomName(t, name, existing);

describe('room names', () => {
  it.each([
    ['30 emoji (60 text units)', '😀'.repeat(30), undefined],
    ['31 emoji', '😀'.repeat(31), 'Name must be less than 30 characters'],
    ['a ZWJ family sequence with a variation selector', '👨‍👩‍👧 Family ❤️', undefined],
    ['an ideographic variation selector', '葛\u{E0100}飾', undefined],
    ['a right-to-left override', 'abc\u202Edef', 'Name cannot contain control or invisible characters'],
    ['a zero-width space', 'a\u200Bb', 'Name cannot contain control or invisible characters'],
    ['a control character', 'tab\there', 'Name cannot contain control or invisible characters'],
    ['a blank braille pattern', 'a\u2800b', 'Name cannot contain control or invisible characters'],
    ['a non-character', 'a\uFFFEb', 'Name cannot contain control or invisible characters'],
    ['blank', '    ', 'Name is required'],
    ['consecutive spaces inside', 'team  room', 'Name cannot contain consecutive spaces'],
    ['surrounding spaces are trimmed first', '  team room  ', undefined],
    ['30 letters padded by spaces', ` ${'a'.repeat(30)} `, undefined],
  ])('%s', (_name, name, expected) => {
    expect(check(name)).toBe(expected);
  });

  it('the existing name is refused first', () => {
    expect(check('general', 'general')).toBe('Name must be different from the existing name');
    expect(check('General', 'general')).toBeUndefined();
  });
});
