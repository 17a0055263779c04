// Finds the texts the client shows: every translate call in app/, components/ and lib/ with its key and
// English default, read from the source so that the locale tables can be checked against the code.
// Node only (tests and scripts); the client never imports it.
import path from 'node:path';

import ts from 'typescript';

import { DEFAULT_NAMESPACE } from './config';
import { SourceProject, Unknown, unwrap, type Parsed, type Value } from './sourceProject';

export interface SourceText {
  /** Namespace the key lives in ("translation" when the key names none). */
  ns: string;
  /** Key inside the namespace, dots for nesting. */
  key: string;
  english: string;
  /** Called with a count: the tables hold plural forms. */
  plural: boolean;
  sites: string[];
}

export interface Extraction {
  /** By "ns:key". */
  texts: Map<string, SourceText>;
  /** Calls whose key or default could not be read and that no known set covers. */
  unresolved: string[];
  /** Known sets whose call is gone from the code. */
  staleSets: string[];
  /** One key given different English defaults. */
  conflicts: string[];
}

interface Found {
  key: string;
  english: string;
  plural: boolean;
}

/** Names a translate function goes by at a call site. */
const TRANSLATORS = new Set(['t', 'tr', 'translate']);

function isTranslateCall(n: ts.Node): n is ts.CallExpression {
  if (!ts.isCallExpression(n)) return false;
  const callee = n.expression;
  if (ts.isIdentifier(callee)) return TRANSLATORS.has(callee.text);
  return ts.isPropertyAccessExpression(callee) && callee.name.text === 't';
}

interface Wrapper {
  params: ts.ParameterDeclaration[];
  call: ts.CallExpression;
}

/** `const tr = (key, fallback) => t(...)`: a local translate helper whose calls are read through its body. */
function wrappersOf(sf: ts.SourceFile): Map<string, Wrapper> {
  const out = new Map<string, Wrapper>();
  for (const n of SourceProject.nodes(sf)) {
    if (!ts.isVariableDeclaration(n) || !ts.isIdentifier(n.name) || !n.initializer) continue;
    const fn = unwrap(n.initializer);
    if (!ts.isArrowFunction(fn) || !ts.isExpression(fn.body)) continue;
    const body = unwrap(fn.body);
    if (isTranslateCall(body)) out.set(n.name.text, { params: [...fn.parameters], call: body });
  }
  return out;
}

/** An arrow that only hands its own parameters on to t(), such as `(key, fallback) => t(key, fallback)`. */
function isPassThrough(call: ts.CallExpression): boolean {
  const fn = call.parent;
  if (!ts.isArrowFunction(fn)) return false;
  const names = new Set(fn.parameters.flatMap((prm) => (ts.isIdentifier(prm.name) ? [prm.name.text] : [])));
  return call.arguments.every((a) => ts.isIdentifier(a) && names.has(a.text));
}

function readCall(project: SourceProject, p: Parsed, call: ts.CallExpression, env: Map<string, Value>): Found {
  const [keyArg, second, third] = call.arguments;
  if (!keyArg) throw new Unknown('no key');
  const key = project.evaluate(p, keyArg, env);
  let english: Value | undefined;
  let options: ts.Expression | undefined = third;
  if (second && ts.isObjectLiteralExpression(unwrap(second))) {
    options = second;
  } else if (second) {
    english = project.evaluate(p, second, env);
  }
  let plural = false;
  if (options) {
    const o = unwrap(options);
    if (ts.isObjectLiteralExpression(o)) {
      for (const prop of o.properties) {
        const name = prop.name && ts.isIdentifier(prop.name) ? prop.name.text : undefined;
        if (name === 'count') plural = true;
        if (name === 'defaultValue' && ts.isPropertyAssignment(prop)) english = project.evaluate(p, prop.initializer, env);
      }
    }
  }
  if (typeof key !== 'string' || typeof english !== 'string') throw new Unknown('not a text');
  return { key, english, plural };
}

/** `t(`prefix.${code}`, TEXTS[code])`: one text per entry of a constant table. */
function tableCall(project: SourceProject, p: Parsed, call: ts.CallExpression): Found[] | null {
  const [keyArg, second] = call.arguments;
  if (!keyArg || !second || !ts.isTemplateExpression(keyArg) || keyArg.templateSpans.length !== 1) return null;
  const lookup = unwrap(second);
  const span = keyArg.templateSpans[0];
  if (!ts.isElementAccessExpression(lookup) || lookup.argumentExpression.getText(p.sf) !== span.expression.getText(p.sf)) return null;
  const table = project.evaluate(p, lookup.expression);
  if (table === null || typeof table !== 'object' || Array.isArray(table)) return null;
  return Object.entries(table).map(([name, english]) => {
    if (typeof english !== 'string') throw new Unknown(name);
    return { key: keyArg.head.text + name + span.literal.text, english, plural: false };
  });
}

/** Inside the definition of a translate function itself. */
function inTranslatorDefinition(n: ts.Node): boolean {
  for (let up = n.parent; up; up = up.parent) {
    if (ts.isFunctionDeclaration(up) && up.name && TRANSLATORS.has(up.name.text)) return true;
  }
  return false;
}

/**
 * Calls whose key is chosen at run time, with the set of texts each can show. `file` is where the call is (matched
 * by file name), `calls` the call's source text; `collect` reads the set from where the texts are kept, so an added
 * entry is picked up by itself. A new call with a run-time key needs an entry here.
 */
export interface KnownSet {
  file: string;
  calls: string[];
  collect: (project: SourceProject) => Found[];
}

function objectsIn(project: SourceProject, rel: string, keyProp: string, textProp: string): Found[] {
  const p = project.locate(rel);
  const out: Found[] = [];
  for (const n of SourceProject.nodes(p.sf)) {
    if (!ts.isObjectLiteralExpression(n)) continue;
    const props = new Map<string, ts.Expression>();
    for (const prop of n.properties) if (ts.isPropertyAssignment(prop) && ts.isIdentifier(prop.name)) props.set(prop.name.text, prop.initializer);
    const k = props.get(keyProp);
    const d = props.get(textProp);
    if (!k || !d) continue;
    try {
      const key = project.evaluate(p, k);
      const english = project.evaluate(p, d);
      if (typeof key === 'string' && typeof english === 'string') out.push({ key, english, plural: false });
    } catch {
      // not a text pair
    }
  }
  return out;
}

function constValue(project: SourceProject, rel: string, name: string): Value {
  const p = project.locate(rel);
  const node = p.consts.get(name);
  if (!node) throw new Error(`${name} is gone from ${p.rel}`);
  return project.evaluate(p, node);
}

export const KNOWN_SETS: KnownSet[] = [
  {
    // Route placeholders: <ScreenPlaceholder titleKey="..." title="..." /> across app/.
    file: 'components/frame/ScreenPlaceholder.tsx',
    calls: ['t(titleKey, title)'],
    collect: (project) => {
      const out: Found[] = [];
      for (const file of project.files()) {
        const p = project.parse(file)!;
        for (const n of SourceProject.nodes(p.sf)) {
          if (!(ts.isJsxSelfClosingElement(n) || ts.isJsxOpeningElement(n)) || n.tagName.getText(p.sf) !== 'ScreenPlaceholder') continue;
          const attrs = new Map<string, string>();
          for (const a of n.attributes.properties) {
            if (ts.isJsxAttribute(a) && a.initializer && ts.isStringLiteral(a.initializer)) attrs.set(a.name.getText(p.sf), a.initializer.text);
          }
          const key = attrs.get('titleKey');
          const english = attrs.get('title');
          if (key && english) out.push({ key, english, plural: false });
        }
      }
      return out;
    },
  },
  {
    file: 'components/navigation/NavigationBar.tsx',
    calls: ['t(item.titleKey, item.title)'],
    collect: (project) => objectsIn(project, 'components/navigation/tabs.ts', 'titleKey', 'title'),
  },
  {
    // The availability toast shows the text the user-state provider reports.
    file: 'app/(protected)/_layout.tsx',
    calls: ["t('status.updateAvailabilityFailed', message)"],
    collect: (project) => {
      const p = project.locate('lib/presence/UserStateProvider.tsx');
      return SourceProject.nodes(p.sf)
        .filter((n): n is ts.CallExpression => ts.isCallExpression(n) && /^onError\??\.?$/.test(n.expression.getText(p.sf)) && n.arguments.length === 1)
        .map((n) => ({ key: 'status.updateAvailabilityFailed', english: String(project.evaluate(p, n.arguments[0])), plural: false }));
    },
  },
  {
    file: 'components/Desktop/DesktopBrowserHandoffBoundary.tsx',
    calls: ['tr(texts.heading)', 'tr(texts.message)'],
    collect: (project) => {
      const texts = constValue(project, 'components/Desktop/DesktopBrowserHandoffBoundary.tsx', 'TEXTS') as Record<string, Record<string, [string, string]>>;
      return Object.values(texts).flatMap((view) => Object.values(view).map(([key, english]) => ({ key, english, plural: false })));
    },
  },
  {
    file: 'components/Settings/PreviewFeaturesDialog.tsx',
    calls: ['tr(`featureFlag.${key}`, english)'],
    collect: (project) =>
      Object.entries(constValue(project, 'lib/flags/types.ts', 'FEATURE_FLAG_TITLES') as Record<string, string>).map(([flag, english]) => ({
        key: `settings:featureFlag.${flag}`,
        english,
        plural: false,
      })),
  },
];

export function splitKey(full: string): { ns: string; key: string } {
  const at = full.indexOf(':');
  return at > 0 ? { ns: full.slice(0, at), key: full.slice(at + 1) } : { ns: DEFAULT_NAMESPACE, key: full };
}

/** Reads every text the code under `root` shows. */
export function extractSourceTexts(root: string, knownSets: KnownSet[] = KNOWN_SETS): Extraction {
  const project = new SourceProject(root);
  const texts = new Map<string, SourceText>();
  const unresolved: string[] = [];
  const conflicts: string[] = [];
  const usedSets = new Set<KnownSet>();

  const add = (found: Found, site: string) => {
    const { ns, key } = splitKey(found.key);
    const id = `${ns}:${key}`;
    const seen = texts.get(id);
    if (!seen) {
      texts.set(id, { ns, key, english: found.english, plural: found.plural, sites: [site] });
      return;
    }
    seen.sites.push(site);
    seen.plural ||= found.plural;
    if (seen.english !== found.english) conflicts.push(`${id}: "${seen.english}" (${seen.sites[0]}) vs "${found.english}" (${site})`);
  };

  for (const file of project.files()) {
    const p = project.parse(file)!;
    const wrappers = wrappersOf(p.sf);
    const wrapperBodies = new Set([...wrappers.values()].map((w) => w.call));
    for (const n of SourceProject.nodes(p.sf)) {
      if (!isTranslateCall(n) || wrapperBodies.has(n) || isPassThrough(n) || inTranslatorDefinition(n)) continue;
      const { line } = p.sf.getLineAndCharacterOfPosition(n.getStart(p.sf));
      const site = `${p.rel}:${line + 1}`;
      const text = n.getText(p.sf).replace(/\s+/g, ' ').replace(/\( /g, '(').replace(/,? \)$/, ')');
      try {
        const callee = ts.isIdentifier(n.expression) ? wrappers.get(n.expression.text) : undefined;
        if (callee) {
          const env = new Map<string, Value>();
          callee.params.forEach((prm, i) => {
            const arg = n.arguments[i];
            if (!arg) return;
            const value = project.evaluate(p, arg);
            if (ts.isIdentifier(prm.name)) env.set(prm.name.text, value);
            else if (ts.isArrayBindingPattern(prm.name) && Array.isArray(value)) {
              prm.name.elements.forEach((el, j) => {
                if (ts.isBindingElement(el) && ts.isIdentifier(el.name)) env.set(el.name.text, value[j]);
              });
            } else throw new Unknown(prm.getText(p.sf));
          });
          add(readCall(project, p, callee.call, env), site);
        } else {
          add(readCall(project, p, n, new Map()), site);
        }
      } catch (error) {
        if (!(error instanceof Unknown)) throw error;
        let table: Found[] | null = null;
        try {
          table = tableCall(project, p, n);
        } catch (inner) {
          if (!(inner instanceof Unknown)) throw inner;
        }
        if (table) {
          for (const found of table) add(found, site);
          continue;
        }
        // By file name, so that a file moved to another folder keeps its set.
        const set = knownSets.find((s) => path.basename(s.file) === path.basename(p.rel) && s.calls.includes(text));
        if (set) {
          if (!usedSets.has(set)) for (const found of set.collect(project)) add(found, `${site} (known set)`);
          usedSets.add(set);
        } else {
          unresolved.push(`${site}: ${text}`);
        }
      }
    }
  }
  const staleSets = knownSets.filter((s) => !usedSets.has(s)).map((s) => `${s.file}: ${s.calls.join(' | ')}`);
  return { texts, unresolved, staleSets, conflicts };
}
