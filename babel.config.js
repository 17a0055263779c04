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
// The path is written relative to the importing file: transformed files are cached across checkouts.
const path = require('path');
function sharedPurify() {
  return {
    visitor: {
      ImportDeclaration(decl, state) {
        if (decl.node.source.value !== 'dompurify') return;
        const { filename, root } = state.file.opts;
        const target = path.join(root, 'components', 'Markdown', 'purifyHandoff.ts');
        const relative = path.relative(path.dirname(filename), target).split(path.sep).join('/');
        decl.node.source.value = relative.startsWith('.') ? relative : `./${relative}`;
      },
    },
  };
}

// The gesture handler looks for the animation library once, at load, to drive gestures from worklets; our web
// screens use neither, and that one lookup would put the whole library into the chunk every page loads. Screens
// that animate import it themselves, so it lands in their own chunks.
const GESTURE_REANIMATED_WRAPPER = /[\\/]react-native-gesture-handler[\\/]lib[\\/](module|commonjs)[\\/]handlers[\\/]gestures[\\/]reanimatedWrapper\.js$/;
function withoutReanimatedLookup({ types: t }) {
  return {
    visitor: {
      CallExpression(call) {
        const [target] = call.node.arguments;
        if (call.node.callee.type !== 'Identifier' || call.node.callee.name !== 'require') return;
        if (target?.type !== 'StringLiteral' || target.value !== 'react-native-reanimated') return;
        // The wrapper's own catch takes this as the library being absent.
        call.replaceWith(t.callExpression(t.arrowFunctionExpression([], t.blockStatement([t.throwStatement(t.newExpression(t.identifier('Error'), [t.stringLiteral('react-native-reanimated is not bundled here')]))])), []));
      },
    },
  };
}

module.exports = (api) => {
  const testing = api.cache.using(() => process.env.NODE_ENV === 'test');
  return {
    presets: ['babel-preset-expo'],
    plugins: testing ? [deferredRequire] : [],
    overrides: testing
      ? []
      : [
          { test: (file) => !!file && MERMAID_DIST.test(file), plugins: [[deferredRequire, { relativeOnly: true }], sharedPurify] },
          { test: (file) => !!file && GESTURE_REANIMATED_WRAPPER.test(file), plugins: [withoutReanimatedLookup] },
        ],
  };
};
