const { defineConfig } = require('eslint/config');
const expoConfig = require('eslint-config-expo/flat');

const { boundaryConfig } = require('./lint/boundaries');

module.exports = defineConfig([
  expoConfig,
  {
    ignores: [
      'dist/**',
      'build/**',
      'node_modules/**',
      'shell/**',
      '.expo/**',
      'bench/results/**',
      'e2e/artifacts/**',
      // Imports that break the boundaries on purpose, for the test of the rules.
      'lint/fixtures/**',
    ],
  },
  // Config and lint scripts run in node.
  { files: ['eslint.config.js', 'lint/*.js'], languageOptions: { globals: { __dirname: 'readonly' } } },
  ...boundaryConfig(__dirname),
]);
