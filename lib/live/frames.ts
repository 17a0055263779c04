import { MAX_VIDEO_FRAME_SIZE } from './constants';

/** The size a video picture is drawn at: its longer side at most MAX_VIDEO_FRAME_SIZE, aspect kept. */
export function frameSize(width: number, height: number, max: number = MAX_VIDEO_FRAME_SIZE): { width: number; height: number } | null {
  if (!(width > 0) || !(height > 0)) return null;
  const scale = Math.min(1, max / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** A data URL's Base64 payload, without the "data:…;base64," prefix. */
export function stripDataUrl(dataUrl: string): string {
  const comma = dataUrl.indexOf(',');
  return dataUrl.startsWith('data:') && comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl;
}
