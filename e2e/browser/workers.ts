import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Test files spread over worker processes, each a whole run of one file (its own service and browser, so no
// test sees another's state). The heaviest files start first; a file with failures runs once more, and the
// second run counts, but what passed only then is listed so a flaky test stays visible.

const SUMMARY = /^e2e-browser: (\d+) passed, (\d+) failed/m;
const FILE_TIMEOUT_MS = 15 * 60 * 1000;

export function workerCount(): number {
  const fromEnv = Number(process.env.E2E_WORKERS);
  if (Number.isInteger(fromEnv) && fromEnv > 0) return fromEnv;
  // Each worker is a browser plus a service; leave cores for the pages' own threads.
  return Math.max(1, Math.min(4, Math.floor(os.availableParallelism() / 2.5)));
}

interface FileRun {
  file: string;
  passed: number;
  failed: number;
  output: string;
  ms: number;
}

interface WorkerOptions {
  dir: string;
  script: string;
  label: string;
}

function weight(dir: string, file: string): number {
  try {
    const source = readFileSync(path.join(dir, file), 'utf8');
    return (source.match(/^\s*test\(/gm) ?? []).length;
  } catch {
    return 0;
  }
}

function runFile(file: string, options: WorkerOptions): Promise<FileRun> {
  const started = Date.now();
  return new Promise((resolve) => {
    // The same loader that runs this script (tsx's flags are in execArgv) runs the child.
    const child = spawn(process.execPath, [...process.execArgv, options.script, '--file', file], {
      env: process.env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    const timer = setTimeout(() => {
      output += `\n${file} did not end within ${FILE_TIMEOUT_MS} ms\n`;
      child.kill('SIGKILL');
    }, FILE_TIMEOUT_MS);
    child.on('close', (code) => {
      clearTimeout(timer);
      const match = SUMMARY.exec(output);
      let passed = match ? Number(match[1]) : 0;
      let failed = match ? Number(match[2]) : 1;
      if (code !== 0 && failed === 0) failed = 1;
      if (!match && code === 0) passed = 1;
      resolve({ file, passed, failed, output: output.replace(SUMMARY, '').trimEnd(), ms: Date.now() - started });
    });
  });
}

async function pool(files: string[], workers: number, options: WorkerOptions, onDone: (run: FileRun) => void): Promise<FileRun[]> {
  const queue = [...files];
  const runs: FileRun[] = [];
  const next = async (): Promise<void> => {
    for (let file = queue.shift(); file !== undefined; file = queue.shift()) {
      const run = await runFile(file, options);
      runs.push(run);
      onDone(run);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, files.length) }, next));
  return runs;
}

function failedLines(output: string): string[] {
  return output.split('\n').filter((line) => line.trimStart().startsWith('✗'));
}

export async function runInWorkers(files: string[], workers: number, options: WorkerOptions): Promise<number> {
  const ordered = [...files].sort((a, b) => weight(options.dir, b) - weight(options.dir, a) || a.localeCompare(b));
  console.log(`${options.label}: ${files.length} files in ${workers} workers`);
  const print = (run: FileRun) => {
    if (run.output) console.log(run.output);
  };
  const first = await pool(ordered, workers, options, print);
  const retry = first.filter((run) => run.failed > 0).map((run) => run.file);
  const final = new Map(first.map((run) => [run.file, run]));
  const passedOnRetry: string[] = [];
  if (retry.length > 0) {
    console.log(`${options.label}: running again the files with failures: ${retry.join(', ')}`);
    const second = await pool(retry, workers, options, (run) => {
      console.log(`-- second run of ${run.file}`);
      print(run);
    });
    for (const run of second) {
      const before = failedLines(final.get(run.file)?.output ?? '');
      const after = new Set(failedLines(run.output));
      passedOnRetry.push(...before.filter((line) => !after.has(line)).map((line) => line.trim()));
      final.set(run.file, run);
    }
  }
  let passed = 0;
  let failed = 0;
  const stillFailing: string[] = [];
  for (const run of final.values()) {
    passed += run.passed;
    failed += run.failed;
    if (run.failed === 0) continue;
    const lines = failedLines(run.output).map((line) => line.trim());
    stillFailing.push(...(lines.length > 0 ? lines : [`✗ ${run.file} (no test result)`]));
  }
  if (passedOnRetry.length > 0) {
    console.log(`${options.label}: failed once, passed when run again:`);
    for (const line of passedOnRetry) console.log(`  ${line}`);
  }
  if (stillFailing.length > 0) {
    console.log(`${options.label}: failed:`);
    for (const line of stillFailing) console.log(`  ${line}`);
  }
  console.log(`${options.label}: ${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}
