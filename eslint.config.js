const { defineConfig } = require('eslint/config');
const expoConfig = require('eslint-config-expo/flat');

module.exports = defineConfig([
  expoConfig,
  { ignores: ['dist/**', 'build/**', 'node_modules/**', 'shell/**', '.expo/**', 'bench/results/**', 'e2e/artifacts/**'] },
]);
