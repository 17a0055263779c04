// Finds the texts the client shows: every translate call in app/, components/ and lib/ with its key and
// English default, read from the source so that the locale tables can be checked against the code.
// Node only (tests and scripts); the client never imports it.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import ts from 'typescript';

import { DEFAULT_NAMESPACE } from './config';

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

type Value = string | number | ValueObject | Value[];
interface ValueObject {
  [key: string]: Value;
}

interface Parsed {
  file: string;
  rel: string;
  sf: ts.SourceFile;
  consts: Map<string, ts.Expression>;
  enums: Map<string, Map<string, string>>;
  imports: Map<string, { from: string; name: string }>;
}

interface Found {
  key: string;
  english: string;
  plural: boolean;
}

/** Names a translate function goes by at a call site. */
const TRANSLATORS = new Set(['t', 'tr', 'translate']);
const SOURCE_DIRS = ['app', 'components', 'lib'];
const SKIP_FILE = /\.(test|test\.page)\.tsx?$|\.d\.ts$/;

class Unknown extends Error {}

function unwrap(node: ts.Expression): ts.Expression {
  let n = node;
  while (ts.isAsExpression(n) || ts.isSatisfiesExpression(n) || ts.isParenthesizedExpression(n) || ts.isTypeAssertionExpression(n)) {
    n = n.expression;
  }
  return n;
}

export class SourceProject {
  readonly root: string;
  private parsed = new Map<string, Parsed | null>();

  constructor(root: string) {
    this.root = root;
  }

  files(): string[] {
    const out: string[] = [];
    const walk = (dir: string) => {
      for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) {
          if (entry.name !== 'node_modules' && entry.name !== '__tests__') walk(full);
        } else if (/\.tsx?$/.test(entry.name) && !SKIP_FILE.test(entry.name)) {
          out.push(full);
        }
      }
    };
    for (const dir of SOURCE_DIRS) if (existsSync(path.join(this.root, dir))) walk(path.join(this.root, dir));
    return out.sort();
  }

  /** A file by its path under the root; a file moved elsewhere is found by its name, when that name is unique. */
  locate(rel: string): Parsed {
    const exact = this.parse(path.join(this.root, rel));
    if (exact) return exact;
    const moved = this.files().filter((f) => path.basename(f) === path.basename(rel));
    if (moved.length !== 1) throw new Error(`${rel} is gone${moved.length ? ` (several files named ${path.basename(rel)})` : ''}`);
    return this.parse(moved[0])!;
  }

  parse(file: string): Parsed | null {
    if (this.parsed.has(file)) return this.parsed.get(file)!;
    let text: string;
    try {
      text = readFileSync(file, 'utf8');
    } catch {
      this.parsed.set(file, null);
      return null;
    }
    const sf = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, file.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
    const p: Parsed = { file, rel: path.relative(this.root, file), sf, consts: new Map(), enums: new Map(), imports: new Map() };
    for (const st of sf.statements) {
      if (ts.isVariableStatement(st)) {
        for (const d of st.declarationList.declarations) {
          if (ts.isIdentifier(d.name) && d.initializer) p.consts.set(d.name.text, d.initializer);
        }
      } else if (ts.isEnumDeclaration(st)) {
        const members = new Map<string, string>();
        for (const m of st.members) {
          if (m.initializer && ts.isStringLiteral(m.initializer)) members.set(m.name.getText(sf), m.initializer.text);
        }
        p.enums.set(st.name.text, members);
      } else if (ts.isImportDeclaration(st) && ts.isStringLiteral(st.moduleSpecifier)) {
        const from = this.resolveModule(file, st.moduleSpecifier.text);
        const named = st.importClause?.namedBindings;
        if (from && named && ts.isNamedImports(named)) {
          for (const el of named.elements) p.imports.set(el.name.text, { from, name: (el.propertyName ?? el.name).text });
        }
      } else if (ts.isExportDeclaration(st) && st.moduleSpecifier && ts.isStringLiteral(st.moduleSpecifier)) {
        const from = this.resolveModule(file, st.moduleSpecifier.text);
        if (from && st.exportClause && ts.isNamedExports(st.exportClause)) {
          for (const el of st.exportClause.elements) p.imports.set(el.name.text, { from, name: (el.propertyName ?? el.name).text });
        }
      }
    }
    this.parsed.set(file, p);
    return p;
  }

  private resolveModule(from: string, spec: string): string | null {
    let base: string;
    if (spec.startsWith('@/')) base = path.join(this.root, spec.slice(2));
    else if (spec.startsWith('.')) base = path.resolve(path.dirname(from), spec);
    else return null;
    for (const candidate of [base, `${base}.ts`, `${base}.tsx`, path.join(base, 'index.ts'), path.join(base, 'index.tsx')]) {
      if (/\.tsx?$/.test(candidate)) {
        try {
          readFileSync(candidate);
          return candidate;
        } catch {
          // try the next form
        }
      }
    }
    return null;
  }

  /** A module-level constant, followed through named imports. */
  lookup(p: Parsed, name: string, depth = 0): { p: Parsed; node: ts.Expression } | { p: Parsed; enumName: string } | null {
    const node = p.consts.get(name);
    if (node) return { p, node };
    if (p.enums.has(name)) return { p, enumName: name };
    const imp = p.imports.get(name);
    if (!imp || depth > 4) return null;
    const target = this.parse(imp.from);
    return target ? this.lookup(target, imp.name, depth + 1) : null;
  }

  /** Evaluates a static expression: literals, templates, objects, arrays, constants, enum members, indexing. */
  evaluate(p: Parsed, node: ts.Expression, env: Map<string, Value> = new Map()): Value {
    const n = unwrap(node);
    if (ts.isStringLiteral(n) || ts.isNoSubstitutionTemplateLiteral(n)) return n.text;
    if (ts.isNumericLiteral(n)) return Number(n.text);
    const bound = env.get(n.getText(p.sf));
    if (bound !== undefined) return bound;
    if (ts.isTemplateExpression(n)) {
      let s = n.head.text;
      for (const span of n.templateSpans) s += String(this.evaluate(p, span.expression, env)) + span.literal.text;
      return s;
    }
    if (ts.isBinaryExpression(n) && n.operatorToken.kind === ts.SyntaxKind.PlusToken) {
      return String(this.evaluate(p, n.left, env)) + String(this.evaluate(p, n.right, env));
    }
    if (ts.isObjectLiteralExpression(n)) {
      const out: ValueObject = {};
      for (const prop of n.properties) {
        if (ts.isPropertyAssignment(prop)) {
          out[this.propName(p, prop.name, env)] = this.evaluate(p, prop.initializer, env);
        } else if (ts.isShorthandPropertyAssignment(prop)) {
          out[prop.name.text] = this.evaluate(p, prop.name, env);
        } else if (ts.isSpreadAssignment(prop)) {
          Object.assign(out, this.evaluate(p, prop.expression, env));
        } else {
          throw new Unknown(prop.getText(p.sf));
        }
      }
      return out;
    }
    if (ts.isArrayLiteralExpression(n)) return n.elements.map((e) => this.evaluate(p, e, env));
    if (ts.isIdentifier(n)) {
      const found = this.lookup(p, n.text);
      if (found && 'node' in found) return this.evaluate(found.p, found.node);
      throw new Unknown(n.text);
    }
    if (ts.isPropertyAccessExpression(n)) {
      if (ts.isIdentifier(n.expression)) {
        const found = this.lookup(p, n.expression.text);
        if (found && 'enumName' in found) {
          const v = found.p.enums.get(found.enumName)!.get(n.name.text);
          if (v !== undefined) return v;
        }
      }
      return this.member(this.evaluate(p, n.expression, env), n.name.text, n);
    }
    if (ts.isElementAccessExpression(n)) {
      return this.member(this.evaluate(p, n.expression, env), String(this.evaluate(p, n.argumentExpression, env)), n);
    }
    throw new Unknown(n.getText(p.sf));
  }

  private propName(p: Parsed, name: ts.PropertyName, env: Map<string, Value>): string {
    if (ts.isIdentifier(name) || ts.isStringLiteral(name) || ts.isNumericLiteral(name)) return name.text;
    if (ts.isComputedPropertyName(name)) return String(this.evaluate(p, name.expression, env));
    throw new Unknown(name.getText(p.sf));
  }

  private member(obj: Value, name: string, at: ts.Node): Value {
    if (obj !== null && typeof obj === 'object' && name in obj) return (obj as ValueObject)[name];
    throw new Unknown(at.getText());
  }

  /** Every node of a file, depth first. */
  static nodes(sf: ts.SourceFile): ts.Node[] {
    const out: ts.Node[] = [];
    const visit = (n: ts.Node) => {
      out.push(n);
      ts.forEachChild(n, visit);
    };
    visit(sf);
    return out;
  }
}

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
