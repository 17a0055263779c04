// Unit and component tests run on react-native-web in jsdom.
module.exports = {
  // A loaded CI machine runs every suite at once: a test is given time well past what it takes on a quiet one.
  testTimeout: 20000,
  projects: [
    {
      displayName: 'web',
      preset: 'jest-expo/web',
      setupFilesAfterEnv: ['<rootDir>/jest.setup.web.js'],
      testMatch: ['<rootDir>/{app,components,lib}/**/*.test.{ts,tsx}'],
      testPathIgnorePatterns: ['/node_modules/', '/dist/', '/build/', '/e2e/'],
      // jest-expo's web preset maps '^react-native($|/.*)' to the native package before its own
      // react-native-web alias; keys given here come first and win.
      // marked ships only as an ES module, which jest does not transform; its UMD build is the same code.
      moduleNameMapper: { '^react-native$': 'react-native-web', '^marked$': '<rootDir>/node_modules/marked/lib/marked.umd.js' },
      // The emoji data set ships only as an ES module: it is transformed like the app's own code.
      transformIgnorePatterns: [
        '/node_modules/(?!(.pnpm|react-native|@react-native|@react-native-community|expo|@expo|@expo-google-fonts|react-navigation|@react-navigation|@sentry/react-native|native-base|standard-navigation|gemoji))',
        '/node_modules/react-native-reanimated/plugin/',
        '/node_modules/@react-native/babel-preset/',
      ],
    },
    {
      // The lint rules' own test runs ESLint over lint/fixtures/.
      displayName: 'lint',
      testEnvironment: 'node',
      testMatch: ['<rootDir>/lint/**/*.test.js'],
    },
    {
      displayName: 'local-service',
      testEnvironment: 'node',
      testMatch: ['<rootDir>/local-service/**/*.test.ts'],
    },
  ],
};
