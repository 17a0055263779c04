// Jest runs the modules as CommonJS in one process, where Node's own import() has no loader: there a dynamic
// import becomes a deferred require. Bundles keep import(), which is how they split into chunks.
function deferredRequire({ types: t }, { relativeOnly = false } = {}) {
  return {
    visitor: {
      CallExpression(path) {
        if (path.node.callee.type !== 'Import') return;
        const [target] = path.node.arguments;
        if (relativeOnly && !(target?.type === 'StringLiteral' && target.value.startsWith('.'))) return;
        const load = t.arrowFunctionExpression([], t.callExpression(t.identifier('require'), path.node.arguments));
        const resolved = t.callExpression(t.memberExpression(t.identifier('Promise'), t.identifier('resolve')), []);
        path.replaceWith(t.callExpression(t.memberExpression(resolved, t.identifier('then')), [load]));
      },
    },
  };
}

// The bundler moves every module that two lazy chunks share into the chunk that every page loads. mermaid's
// diagrams are lazy chunks sharing most of their code, so inside mermaid the dynamic imports become deferred
// requires too: mermaid stays one lazy chunk, loaded with the first diagram, instead of weighing on every page.
// Its imports of other packages (KaTeX) stay lazy, so they remain the one chunk the message view loads as well.
const MERMAID_DIST = /[\\/]node_modules[\\/](mermaid|@mermaid-js[\\/]parser)[\\/]dist[\\/]/;

// mermaid's import of the HTML sanitiser goes to the instance the message view hands over (see purifyHandoff.ts).
const PURIFY_HANDOFF = require.resolve('./components/Markdown/purifyHandoff.ts');
function sharedPurify() {
  return {
    visitor: {
      ImportDeclaration(path) {
        if (path.node.source.value === 'dompurify') path.node.source.value = PURIFY_HANDOFF;
      },
    },
  };
}

module.exports = (api) => {
  const testing = api.cache.using(() => process.env.NODE_ENV === 'test');
  return {
    presets: ['babel-preset-expo'],
    plugins: testing ? [deferredRequire] : [],
    overrides: testing ? [] : [{ test: (file) => !!file && MERMAID_DIST.test(file), plugins: [[deferredRequire, { relativeOnly: true }], sharedPurify] }],
  };
};
