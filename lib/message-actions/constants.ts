/** How long a copy entry shows its check icon. */
export const COPY_FEEDBACK_MS = 2000;
