// Capture: what the microphone is turned into before it leaves the client.
export const TARGET_SAMPLE_RATE = 16000;
export const TARGET_CHANNELS = 1;
export const AUDIO_CHUNK_SIZE = 4096;
// Root mean square of samples in -1..1 above which a block counts as speech.
export const SILENCE_THRESHOLD = 0.05;
export const SILENCE_DURATION_MS = 1500;
export const END_OF_TURN_COOLDOWN_MS = 5000;
export const VIDEO_FRAME_INTERVAL_MS = 1000;
export const MAX_VIDEO_FRAME_SIZE = 1024;
export const VIDEO_FRAME_JPEG_QUALITY = 0.8;

// Playback: the service speaks at 24 kHz mono.
export const OUTPUT_SAMPLE_RATE = 24000;
export const OUTPUT_CHANNELS = 1;
export const MAX_QUEUE_SIZE = 100;
export const QUEUE_KEEP_ON_OVERFLOW = 50;
export const INITIAL_BUFFER_SIZE = 3;

// The socket.
export const PING_INTERVAL_MS = 25000;
export const MAX_RECONNECT_ATTEMPTS = 5;
export const RECONNECT_BASE_DELAY_MS = 1000;
export const RECONNECT_MAX_DELAY_MS = 30000;

export type LiveMode = 'audio' | 'video' | 'screen';
export const DEFAULT_LIVE_MODE: LiveMode = 'audio';
