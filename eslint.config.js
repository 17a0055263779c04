const { defineConfig } = require('eslint/config');
const expoConfig = require('eslint-config-expo/flat');

const { boundaryConfig } = require('./lint/boundaries');

// Web storage only through lib/storage; tests may look at what is on disk.
const storageMessage = 'Use the items and text areas of lib/storage.';
const storageAccess = {
  files: ['**/*.{js,jsx,ts,tsx}'],
  ignores: ['lib/storage/**', '**/*.test.{js,jsx,ts,tsx}', '**/testing/**', '**/testUtils.{ts,tsx}', 'e2e/**', 'local-service/**', 'bench/**'],
  rules: {
    'no-restricted-globals': ['error', ...['localStorage', 'sessionStorage'].map((name) => ({ name, message: storageMessage }))],
    'no-restricted-properties': ['error', ...['localStorage', 'sessionStorage'].map((property) => ({ property, message: storageMessage }))],
  },
};

// Screens take their colours from the theme: no colour literals in components outside the kit (its icons included).
const HEX_COLOUR = '#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})';
const FUNCTION_COLOUR = '\\b(?:rgb|hsl)a?\\(';
const colourLiterals = {
  files: ['components/**/*.{ts,tsx,js,jsx}'],
  ignores: ['components/kit/**', '**/*.test.{ts,tsx}'],
  rules: {
    'no-restricted-syntax': [
      'error',
      { selector: `Literal[value=/^${HEX_COLOUR}$/]`, message: 'Take colours from the theme (lib/theme/tokens.ts).' },
      { selector: `Literal[value=/${FUNCTION_COLOUR}/]`, message: 'Take colours from the theme (lib/theme/tokens.ts).' },
      { selector: `TemplateElement[value.raw=/${HEX_COLOUR}\\b|${FUNCTION_COLOUR}/]`, message: 'Take colours from the theme (lib/theme/tokens.ts).' },
    ],
  },
};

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
  storageAccess,
  colourLiterals,
  // Config and lint scripts run in node.
  { files: ['eslint.config.js', 'lint/*.js'], languageOptions: { globals: { __dirname: 'readonly' } } },
  ...boundaryConfig(__dirname),
]);
