// ESLint's Node API, run in a plain node process for the boundary test (jest's module VM cannot load what
// ESLint imports dynamically). Prints JSON on stdout.
//   node lint/runEslint.js fixtures       -> { "<file under fixtures/>": ["<rule>: <message>", ...] }
//   node lint/runEslint.js config FILE... -> { "<file>": { "<rule>": severity } } for the boundary rules, and
//                                            "ignored" for the fixtures under the project config
const path = require('node:path');

const { ESLint } = require('eslint');
const { defineConfig } = require('eslint/config');
const expoConfig = require('eslint-config-expo/flat');

const { boundaryConfig } = require('./boundaries');

const ROOT = path.resolve(__dirname, '..');
const FIXTURES = path.join(__dirname, 'fixtures');
const BOUNDARY_RULES = ['import/no-cycle', 'import/no-restricted-paths'];

async function fixtures() {
  const eslint = new ESLint({ cwd: FIXTURES, overrideConfigFile: true, overrideConfig: defineConfig([expoConfig, ...boundaryConfig(FIXTURES)]) });
  const found = {};
  for (const result of await eslint.lintFiles(['**/*.ts'])) {
    found[path.relative(FIXTURES, result.filePath)] = result.messages.map((m) => `${m.ruleId}: ${m.message}`);
  }
  return found;
}

async function projectConfig(files) {
  const eslint = new ESLint({ cwd: ROOT });
  const found = { ignored: await eslint.isPathIgnored(path.join(FIXTURES, 'lib/alpha/cycleA.ts')) };
  for (const file of files) {
    const { rules } = await eslint.calculateConfigForFile(path.join(ROOT, file));
    found[file] = Object.fromEntries(BOUNDARY_RULES.map((rule) => [rule, rules[rule]?.[0]]));
  }
  return found;
}

const [mode, ...files] = process.argv.slice(2);
(mode === 'config' ? projectConfig(files) : fixtures()).then(
  (found) => process.stdout.write(JSON.stringify(found)),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
