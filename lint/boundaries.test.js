// The boundary rules, run through ESLint over a small project under fixtures/ whose files break each rule
// once, beside files that keep to them.
const { execFile } = require('node:child_process');
const path = require('node:path');
const { promisify } = require('node:util');

const { beforeAll, describe, expect, test } = require('@jest/globals');

const run = async (...args) => {
  const { stdout } = await promisify(execFile)(process.execPath, [path.join(__dirname, 'runEslint.js'), ...args], { maxBuffer: 1 << 24 });
  return JSON.parse(stdout);
};

const deep = (spec, area) => `import/no-restricted-paths: Unexpected path "${spec}" imported in restricted zone. Reach lib/${area} through its index.ts ('@/lib/${area}').`;

describe('boundary rules over the fixtures', () => {
  let found;
  beforeAll(async () => {
    found = await run('fixtures');
  }, 60_000);

  test.each([
    ['lib/alpha/cycleA.ts', 'import/no-cycle: Dependency cycle detected.'],
    ['lib/alpha/cycleB.ts', 'import/no-cycle: Dependency cycle detected.'],
    ['lib/beta/usesKit.ts', 'import/no-restricted-paths: Unexpected path "@/components/kit/Box" imported in restricted zone. lib/ never imports components/.'],
    ['lib/beta/usesApp.ts', 'import/no-restricted-paths: Unexpected path "@/app/index" imported in restricted zone. lib/ never imports app/.'],
    ['components/kit/usesAlpha.ts', 'import/no-restricted-paths: Unexpected path "@/lib/alpha" imported in restricted zone. The kit imports only lib/theme, lib/i18n and its own files.'],
    ['components/Screens/Deep.ts', deep('@/lib/alpha/value', 'alpha')],
    ['lib/beta/deep.ts', deep('../alpha/value', 'alpha')],
    ['components/Screens/usesTesting.ts', deep('@/lib/alpha/testing/fake', 'alpha')],
  ])('%s is reported', (file, message) => {
    expect(found[file]).toEqual([message]);
  });

  test('files that keep to the boundaries pass', () => {
    const clean = [
      'app/index.ts',
      'components/Screens/Home.ts',
      // A test may use another area's testing/ helpers; a test beside a file may deep-import its own area.
      'components/Screens/Home.test.ts',
      'lib/alpha/value.test.ts',
      'components/kit/Box.ts',
      'components/kit/name.ts',
      'lib/alpha/index.ts',
      'lib/alpha/value.ts',
      'lib/alpha/testing/fake.ts',
      'lib/beta/index.ts',
      'lib/beta/value.ts',
      'lib/theme/index.ts',
    ];
    for (const file of clean) expect([file, found[file]]).toEqual([file, []]);
    expect(Object.keys(found)).toHaveLength(clean.length + 8);
  });
});

test('the project config makes the boundary rules errors for every source file and skips the fixtures', async () => {
  const files = ['lib/api/index.ts', 'components/kit/Text.tsx', 'app/_layout.tsx', 'lib/api/paths.test.ts'];
  const found = await run('config', ...files);
  expect(found.ignored).toBe(true);
  for (const file of files) expect([file, found[file]]).toEqual([file, { 'import/no-cycle': 2, 'import/no-restricted-paths': 2 }]);
}, 60_000);
