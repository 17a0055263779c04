import { utf8ByteLength } from '@/lib/composer';

import { instantOfWallTime, parseWallTime } from '../zonedTime';

// What the draft's text fields stand for: whole numbers, seconds, instants in the task's time zone.

export const utf8Length = (text: string): number => utf8ByteLength(text);

export const wholePositive = (text: string): number | null => {
  const value = Number(text.trim());
  return text.trim() !== '' && Number.isInteger(value) && value > 0 ? value : null;
};

/** The interval's seconds, when the minutes entered make a positive whole number of them. */
export function intervalSecondsOf(minutes: string): number | null {
  const value = Number(minutes.trim());
  if (minutes.trim() === '' || !Number.isFinite(value) || value <= 0) return null;
  const seconds = Math.round(value * 60 * 1e6) / 1e6;
  return Number.isInteger(seconds) ? seconds : null;
}

export const instantOf = (text: string, zone: string): Date | null => {
  const wall = parseWallTime(text);
  return wall ? instantOfWallTime(wall, zone) : null;
};

/** Whether the time zone is one the clock knows. */
export function isKnownZone(zone: string): boolean {
  return instantOfWallTime({ year: 2000, month: 1, day: 1, hour: 12, minute: 0 }, zone) !== null;
}
