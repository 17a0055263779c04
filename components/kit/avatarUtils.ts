import { sharedTokens, type EColorScheme } from '@/lib/theme';

export const AVATAR_SIZE_MAP = { xsmall: 24, xsmallplus: 28, small: 36, medium: 40, large: 48, xlarge: 96 } as const;
export type AvatarSize = keyof typeof AVATAR_SIZE_MAP;

// Light and dark fallback colours, picked by a hash of the name.
export const AVATAR_COLORS = sharedTokens.avatarFallback;

export function getColorFromName(name: string | null | undefined, scheme: EColorScheme | string = 'light'): string {
  const text = name ?? '';
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  const pair = AVATAR_COLORS[text === '' ? 0 : Math.abs(hash) % AVATAR_COLORS.length];
  return scheme === 'dark' ? pair[1] : pair[0];
}

export function getInitials(name: string | null | undefined): string {
  const words = (name ?? '').split(' ').filter((w) => w !== '');
  if (words.length === 0) return '?';
  return words
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join('');
}

export const AVATAR_RETRY_DELAYS_MS = [3000, 6000, 12000] as const;

export function presenceDotSize(size: AvatarSize): number {
  const diameter = AVATAR_SIZE_MAP[size];
  if (diameter <= 28) return 8;
  if (diameter <= 48) return 10;
  return 18;
}

/** "99+" above 99. */
export function formatBadgeCount(count: number): string {
  return count > 99 ? '99+' : String(count);
}
