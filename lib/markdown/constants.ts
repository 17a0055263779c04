// Link conventions and size limits shared by the message text pipeline and the markdown view.

export const CITATION_URL_PARAM = '__qm_citation';
export const CITATION_PREFIX = 'citation://';
export const CITATION_LINK_HOST = 'open';
export const CITATION_LINK_QUERY_KEY = 'url';
export const MEMORY_CITATION_HOST = 'memory';
export const MENTION_PREFIX = 'mention://';
// The search provider redirects its grounding sources through this host.
export const GROUNDING_REDIRECT_HOST = 'vertexaisearch.cloud.google.com';
export const GROUNDING_REDIRECT_PATH = '/grounding-api-redirect';

export const MAX_SEGMENT_CHARS = 32768;
export const PREPROCESS_CACHE_MAX_ENTRIES = 256;
export const PREPROCESS_CACHE_MAX_CHARS = 2097152;

export const CODE_HIGHLIGHT_MAX_CHARS = 10000;
export const CODE_WRAP_MAX_LINE_CHARS = 500;
export const CODE_BODY_MAX_HEIGHT = 180;
export const MERMAID_BODY_MAX_HEIGHT = 400;
export const MAX_LINKS_PER_POSITION = 3;

export const CHAT_CONTENT_MAX_WIDTH = '768px';
export const MESSAGE_ITEM_MAX_WIDTH_RATIO = 0.75;
export const MESSAGE_ITEM_CONTAINER_PADDING = 12;
export const LG_LEFT_MARGIN = 44;

export const TRANSPARENT_PIXEL_GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw==';
