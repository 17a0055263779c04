const { defineConfig } = require('eslint/config');
const expoConfig = require('eslint-config-expo/flat');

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

module.exports = defineConfig([
  expoConfig,
  { ignores: ['dist/**', 'build/**', 'node_modules/**', 'shell/**', '.expo/**', 'bench/results/**', 'e2e/artifacts/**'] },
  storageAccess,
]);
