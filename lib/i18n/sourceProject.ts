// The source tree as the text reader sees it: parsed files, their constants, enums and imports, and the values
// those evaluate to. Node only, like sourceTexts.ts.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import ts from 'typescript';

export const SOURCE_DIRS = ['app', 'components', 'lib'];
const SKIP_FILE = /\.(test|test\.page)\.tsx?$|\.d\.ts$/;

export type Value = string | number | ValueObject | Value[];
export interface ValueObject {
  [key: string]: Value;
}

export interface Parsed {
  file: string;
  rel: string;
  sf: ts.SourceFile;
  consts: Map<string, ts.Expression>;
  enums: Map<string, Map<string, string>>;
  imports: Map<string, { from: string; name: string }>;
}

export class Unknown extends Error {}

export function unwrap(node: ts.Expression): ts.Expression {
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
