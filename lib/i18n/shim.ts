// Stand-in translation function: returns the English default until the i18next set-up replaces this file.
export function t(key: string, defaultValue?: string, options?: Record<string, unknown>): string {
  let text = defaultValue ?? key;
  if (options) {
    for (const [name, value] of Object.entries(options)) {
      text = text.split(`{{${name}}}`).join(String(value));
    }
  }
  return text;
}
