import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

// Reads the static build: which scripts a page lists, and which chunk holds each route file.

export function pageScripts(distDir: string, page: string): string[] {
  const html = readFileSync(path.join(distDir, page), 'utf8');
  return [...html.matchAll(/<script src="([^"]+)"/g)].map((m) => m[1]);
}

// The router's route context maps "./<route file>" to a loader of a module id; the module's dependency map carries
// the chunk path of every such id.
export function routeChunks(distDir: string): Record<string, string> {
  const dir = path.join(distDir, '_expo', 'static', 'js', 'web');
  const entry = readdirSync(dir).find((f) => f.startsWith('entry-') && f.endsWith('.js'));
  if (!entry) throw new Error('no entry bundle in the build');
  const source = readFileSync(path.join(dir, entry), 'utf8');
  const marker = source.indexOf('"./_layout.tsx":{');
  if (marker < 0) throw new Error('route context not found in the entry bundle');
  const start = source.lastIndexOf('__d(function', marker);
  const exportsAt = source.indexOf('m.exports=', marker);
  const depsStart = source.indexOf('{', source.indexOf('},', exportsAt) + 2);
  let depth = 0;
  let end = depsStart;
  for (; end < source.length; end++) {
    if (source[end] === '{') depth++;
    else if (source[end] === '}' && --depth === 0) break;
  }
  const deps = JSON.parse(source.slice(depsStart, end + 1)) as Record<string, number> & { paths: Record<string, string> };
  const body = source.slice(start, exportsAt);
  const chunks: Record<string, string> = {};
  for (const m of body.matchAll(/"\.\/([^"]+)":\{enumerable:!0,get:\(\)=>\w+\(d\[\d+\]\)\(d\[(\d+)\],d\.paths\)\}/g)) {
    const moduleId = deps[m[2]];
    const chunk = deps.paths[String(moduleId)];
    if (chunk) chunks[m[1]] = chunk;
  }
  return chunks;
}
