import type { Browser, BrowserContext, Page } from 'playwright-core';

import type { LocalService } from '../../local-service/src/server';

// Browser tests register here; run.ts starts the local service and Chromium once and runs them in order, each in
// a fresh browser context.

export interface TestContext {
  baseUrl: string;
  service: LocalService;
  browser: Browser;
  context: BrowserContext;
  distDir: string;
  newPage(): Promise<Page>;
}

export interface BrowserTest {
  name: string;
  file: string;
  run(ctx: TestContext): Promise<void>;
}

export const registered: BrowserTest[] = [];
let currentFile = '';

export function setCurrentFile(file: string): void {
  currentFile = file;
}

export function test(name: string, run: (ctx: TestContext) => Promise<void>): void {
  registered.push({ name, file: currentFile, run });
}

export function assert(condition: unknown, message: string): asserts condition {
  if (!condition) throw new Error(message);
}

export function assertEqual<T>(actual: T, expected: T, what: string): void {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}
