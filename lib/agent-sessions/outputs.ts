// What a session records of its work: the output pages read up to the record's cursor, and the files they name.

export interface AgentOutputCall {
  name: string;
  status: string;
}

export interface AgentOutputFileRef {
  id: string;
  name: string;
  mime?: string | null;
}

export interface AgentOutputItem {
  id: string;
  sequence: number;
  step?: number | null;
  state?: string | null;
  done?: boolean;
  rationale?: string | null;
  text?: string | null;
  progress?: string[] | null;
  question?: string | null;
  reason?: string | null;
  deliveryReason?: string | null;
  calls?: AgentOutputCall[] | null;
  files?: AgentOutputFileRef[] | null;
  unavailable?: boolean;
}

export interface AgentOutputPage {
  version: number;
  items: AgentOutputItem[];
  nextCursor: number;
}

/** The output file reply: a signed URL that expires. */
export interface AgentOutputFile {
  url: string;
  mime?: string | null;
  name?: string | null;
  signedUrlExpiresAt?: string | null;
  revision?: string | number | null;
  size?: number | null;
}

/** Outputs are read at most this many at a time. */
export const OUTPUT_PAGE_SIZE = 8;
/** The output history loads this many before it waits to be asked for more. */
export const OUTPUT_HISTORY_BUDGET = 100;
