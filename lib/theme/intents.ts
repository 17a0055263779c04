import type { Theme } from './tokens';

export type EIntent = 'default' | 'primary' | 'secondary' | 'success' | 'error' | 'disabled' | 'warning';

/** Foreground colour (text, icons, loaders) of an intent. */
export function getIntentColor(theme: Theme, intent: EIntent | string = 'default'): string {
  switch (intent) {
    case 'primary':
      return theme.color.blue[60];
    case 'secondary':
      return theme.color.gray[60];
    case 'success':
      return theme.color.green[60];
    case 'error':
      return theme.color.red[60];
    case 'disabled':
      return theme.color.gray[40];
    case 'warning':
      return theme.color.yellow[60];
    default:
      return theme.text;
  }
}

export function getIntentBackground(theme: Theme, intent: EIntent | string = 'default'): string {
  switch (intent) {
    case 'primary':
      return theme.color.blue[40];
    case 'secondary':
      return theme.color.gray[20];
    case 'success':
      return theme.color.green[20];
    case 'error':
      return theme.color.red[20];
    case 'disabled':
      return theme.color.gray[40];
    case 'warning':
      return theme.color.yellow[20];
    default:
      return theme.background;
  }
}

export type EStatusIntent = 'primary' | 'info' | 'counter' | 'neutral' | 'success' | 'warning' | 'error' | 'loading';

function neutralColor(theme: Theme): string {
  return theme.colorScheme === 'dark' ? theme.color.gray[60] : theme.color.gray[80];
}

/** Status pairs: colour on background. */
export function INTENT_COLORS(theme: Theme): Record<EStatusIntent, { color: string; background: string }> {
  const c = theme.color;
  return {
    primary: { color: theme.primary, background: c.blue[0] },
    info: { color: c.blue[90], background: c.blue[5] },
    counter: { color: c.gray[60], background: c.gray[5] },
    neutral: { color: neutralColor(theme), background: `${c.gray[50]}33` },
    success: { color: c.green[90], background: c.green[5] },
    warning: { color: c.yellow[90], background: c.yellow[10] },
    error: { color: c.red[90], background: c.red[5] },
    loading: { color: c.purple[70], background: c.purple[10] },
  };
}

export function ICON_COLORS(theme: Theme): Record<EStatusIntent, string> {
  const c = theme.color;
  return {
    primary: theme.primary,
    counter: c.gray[60],
    neutral: neutralColor(theme),
    info: c.blue[80],
    success: c.green[80],
    warning: c.yellow[80],
    error: c.red[80],
    loading: c.purple[60],
  };
}
