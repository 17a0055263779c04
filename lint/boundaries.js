// Module boundaries of the web client, as ESLint config for a project root. Folders are read when the config
// loads, so a new lib area or component folder is covered without an edit here.
const fs = require('node:fs');
const path = require('node:path');

const TEST_FILES = ['**/*.test.ts', '**/*.test.tsx'];
// The kit sits at the bottom: besides its own files it may use only these lib areas.
const KIT_MAY_IMPORT = new Set(['theme', 'i18n']);

const foldersIn = (root, dir) => {
  const full = path.join(root, dir);
  if (!fs.existsSync(full)) return [];
  return fs
    .readdirSync(full, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);
};

// `forTests`: a test may also use another area's `testing/` helpers.
function boundaryZones(root, { forTests }) {
  const libAreas = foldersIn(root, 'lib');
  const componentAreas = foldersIn(root, 'components');
  const outsideLib = ['app', 'components', 'e2e', 'bench'].filter((dir) => fs.existsSync(path.join(root, dir)));
  const zones = [
    { target: './lib', from: './components', message: 'lib/ never imports components/.' },
    { target: './lib', from: './app', message: 'lib/ never imports app/.' },
  ];
  if (componentAreas.includes('kit')) {
    zones.push({
      target: './components/kit',
      from: [
        './app',
        ...componentAreas.filter((area) => area !== 'kit').map((area) => `./components/${area}`),
        ...libAreas.filter((area) => !KIT_MAY_IMPORT.has(area)).map((area) => `./lib/${area}`),
      ],
      message: 'The kit imports only lib/theme, lib/i18n and its own files.',
    });
  }
  for (const area of libAreas) {
    const others = libAreas.filter((other) => other !== area).map((other) => `lib/${other}`);
    const target = [...outsideLib, ...others].map((dir) => `./${dir}`);
    if (target.length === 0) continue;
    zones.push({
      target,
      from: `./lib/${area}`,
      except: forTests ? ['./index.ts', './testing'] : ['./index.ts'],
      message: `Reach lib/${area} through its index.ts ('@/lib/${area}').`,
    });
  }
  return zones;
}

const rules = (root, forTests) => ({
  'import/no-cycle': ['error', { ignoreExternal: true }],
  'import/no-restricted-paths': ['error', { basePath: root, zones: boundaryZones(root, { forTests }) }],
});

function boundaryConfig(root) {
  return [
    {
      files: ['**/*.{js,jsx,ts,tsx}'],
      settings: {
        // `@/` is the tsconfig paths alias; cycles and zones need it resolved.
        'import/resolver': {
          typescript: { project: path.join(root, 'tsconfig.json') },
          node: { extensions: ['.js', '.jsx', '.ts', '.tsx', '.d.ts'] },
        },
      },
      rules: rules(root, false),
    },
    { files: TEST_FILES, rules: rules(root, true) },
  ];
}

module.exports = { boundaryConfig, boundaryZones };
