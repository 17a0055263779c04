// The recorder's formats and the names clips are uploaded under.

/** First supported wins; with none supported the recorder picks its own. */
export const RECORDER_FORMATS = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4', 'audio/mpeg'] as const;

const EXTENSIONS: Record<string, string> = {
  'audio/webm': 'webm',
  'audio/ogg': 'ogg',
  'audio/mp4': 'mp4',
  'audio/mpeg': 'mp3',
  'audio/wav': 'wav',
};

export function pickRecorderFormat(isTypeSupported: ((type: string) => boolean) | undefined): string | undefined {
  if (!isTypeSupported) return undefined;
  return RECORDER_FORMATS.find((type) => {
    try {
      return isTypeSupported(type);
    } catch {
      return false;
    }
  });
}

/** The clip's type: the first chunk's, else the recorder's, else the chosen format, else "audio/webm". */
export function clipType(firstChunkType: string | undefined, recorderType: string | undefined, chosen: string | undefined): string {
  return firstChunkType || recorderType || chosen || 'audio/webm';
}

export function uploadFileName(type: string): string {
  const base = type.split(';')[0].trim().toLowerCase();
  return `recording.${EXTENSIONS[base] ?? 'webm'}`;
}

/** The primary subtag of a language tag ("de-CH" -> "de"); undefined when there is none. */
export function primaryLanguage(tag: string | null | undefined): string | undefined {
  const primary = (tag ?? '').split('-')[0].trim();
  return primary === '' ? undefined : primary;
}

/** A dictated text added to a plain draft: the draft's trailing blanks go and the text starts a new line. */
export function appendTranscript(draft: string, text: string): string {
  const base = draft.replace(/\s+$/, '');
  return base === '' ? text : `${base}\n${text}`;
}
