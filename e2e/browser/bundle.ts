import path from 'node:path';

import { build } from 'esbuild';

// Bundles a small client entry (real lib/ modules, react-native mapped to react-native-web) into one
// script for a test page served by the browser test itself.
const ROOT = path.resolve(__dirname, '..', '..');

export async function bundleForBrowser(entry: string, aliases: Record<string, string> = {}): Promise<string> {
  const result = await build({
    entryPoints: [entry],
    absWorkingDir: ROOT,
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    minify: true,
    jsx: 'automatic',
    alias: { 'react-native': 'react-native-web', ...aliases },
    // `global` as the app's bundler provides it: some packages reach the global object through it.
    define: { __DEV__: 'false', 'process.env.NODE_ENV': '"production"', 'process.env.EXPO_OS': '"web"', global: 'globalThis' },
    // Some dependencies read process.env at run time.
    banner: { js: 'var process = { env: { NODE_ENV: "production", EXPO_OS: "web" } };' },
    // Images a library requires (the router's own icons) come in as data URLs.
    loader: { '.js': 'jsx', '.png': 'dataurl', '.jpg': 'dataurl', '.gif': 'dataurl' },
    resolveExtensions: ['.web.tsx', '.web.ts', '.web.js', '.tsx', '.ts', '.js', '.jsx', '.json'],
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}
