// The unified search's records as the client uses them (camelCase; the wire is converted by apiFetch).

export type SearchContext = 'messages' | 'chats' | 'people' | 'artifacts';
export const SEARCH_CONTEXTS: readonly SearchContext[] = ['messages', 'chats', 'people', 'artifacts'];

export type SearchChatType = 'THREAD' | 'CHANNEL' | 'DM';
export const SEARCH_CHAT_TYPES: readonly SearchChatType[] = ['THREAD', 'CHANNEL', 'DM'];

export type SearchChatScope = 'MEMBER' | 'DISCOVER';
export const SEARCH_CHAT_SCOPES: readonly SearchChatScope[] = ['MEMBER', 'DISCOVER'];

export type SearchPeopleSource = 'ALL' | 'MEMBERS' | 'CONTACTS';
export type SearchPeopleScope = 'ALL_WORKSPACES';

export const ARTIFACT_TYPES = ['slides', 'document', 'artifact', 'pdf', 'image', 'video', 'sheet', 'text', 'json', 'code', 'other'] as const;
export type SearchArtifactType = (typeof ARTIFACT_TYPES)[number];

export interface MessagesFilter {
  in?: readonly string[];
  from?: readonly string[];
}

export interface ChatsFilter {
  type?: SearchChatType;
  scope?: SearchChatScope;
  excludeJoined?: boolean;
}

export interface PeopleFilter {
  source?: SearchPeopleSource;
  statuses?: readonly string[];
  includeBlocked?: boolean;
  hasAccount?: boolean;
  showScoped?: boolean;
  scope?: SearchPeopleScope;
  excludeChannelId?: string;
  excludeDriveId?: string;
}

export interface ArtifactsFilter {
  type?: SearchArtifactType;
}

export interface SearchFilters {
  messages?: MessagesFilter;
  chats?: ChatsFilter;
  people?: PeopleFilter;
  artifacts?: ArtifactsFilter;
}

export const DISCOVER_CHATS_FILTERS: SearchFilters = { chats: { scope: 'DISCOVER', excludeJoined: true } };

export type SearchResultType = 'message' | 'channel' | 'person' | 'artifact';

export interface SearchArtifact {
  shareId: string;
  name: string;
  channelId?: string | null;
  messageId?: string | null;
  threadRootId?: string | null;
  createdAt?: string | null;
  createdBy?: string | null;
  channelName?: string | null;
  channelType?: string | null;
}

export interface SearchResult {
  resultType: SearchResultType;
  channelId?: string | null;
  messageId?: string | null;
  threadRootId?: string | null;
  createdAt?: string | null;
  authorId?: string | null;
  authorName?: string | null;
  authorEmail?: string | null;
  snippet?: string | null;
  channelName?: string | null;
  channelType?: string | null;
  memberCount?: number | null;
  hasExternalMember?: boolean | null;
  // people
  userId?: string | null;
  email?: string | null;
  name?: string | null;
  handle?: string | null;
  picture?: string | null;
  // artifacts
  artifact?: SearchArtifact;
}

export type SearchReplyStatus = 'ok' | 'degraded' | 'error';

export interface SearchContextReply {
  status: SearchReplyStatus;
  reason?: string | null;
  results: SearchResult[];
  nextCursor?: string | null;
  truncated?: boolean;
}
