// Which root spans become sampled traces. Navigations are worth more than the rest; health probes and static
// files are never worth a trace.

const NEVER_SAMPLED = ['/health', '/ready', '.png', '.jpg', '.svg', '.woff', '.woff2'];

// The part of the SDK's sampling context the rules read.
export interface SamplingInput {
  name: string;
  attributes?: Record<string, unknown>;
  parentSampled?: boolean;
}

export function createTracesSampler(rate: number): (context: SamplingInput) => number | boolean {
  return ({ name, attributes, parentSampled }) => {
    if (typeof parentSampled === 'boolean') return parentSampled;
    const lower = (name ?? '').toLowerCase();
    if (NEVER_SAMPLED.some((suffix) => lower.endsWith(suffix))) return 0;
    if (attributes?.['sentry.op'] === 'navigation') return Math.min(1, 5 * rate);
    return rate;
  };
}
