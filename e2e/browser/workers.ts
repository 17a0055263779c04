import { spawn } from 'node:child_process';
import os from 'node:os';

// Test files spread over worker processes, each running a share of one file's tests with a service and browser
// of its own, so no test sees another's state. Larger shares start first; a share with failures runs once more,
// and the second run counts, but what passed only then is listed so a flaky test stays visible.

const SUMMARY = /^e2e-browser: (\d+) passed, (\d+) failed/m;
const JOB_TIMEOUT_MS = 15 * 60 * 1000;
/** Tests per share: small enough that a long file does not end the run alone. */
const SHARE_SIZE = 5;

export function workerCount(): number {
  const fromEnv = Number(process.env.E2E_WORKERS);
  if (Number.isInteger(fromEnv) && fromEnv > 0) return fromEnv;
  // Each worker is a browser plus a service; leave cores for the pages' own threads.
  return Math.max(1, Math.min(4, Math.floor(os.availableParallelism() / 2.5)));
}

export interface FileTests {
  file: string;
  tests: number;
}

interface Job {
  file: string;
  from: number;
  to: number;
}

interface FileRun {
  job: Job;
  passed: number;
  failed: number;
  output: string;
  ms: number;
}

interface WorkerOptions {
  script: string;
  label: string;
}

function runJob(job: Job, options: WorkerOptions): Promise<FileRun> {
  const started = Date.now();
  return new Promise((resolve) => {
    // The same loader that runs this script (tsx's flags are in execArgv) runs the child.
    const child = spawn(process.execPath, [...process.execArgv, options.script, '--file', job.file, '--range', `${job.from}:${job.to}`], {
      env: process.env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()));
    const timer = setTimeout(() => {
      output += `\n${describe(job)} did not end within ${JOB_TIMEOUT_MS} ms\n`;
      child.kill('SIGKILL');
    }, JOB_TIMEOUT_MS);
    child.on('close', (code) => {
      clearTimeout(timer);
      const match = SUMMARY.exec(output);
      let passed = match ? Number(match[1]) : 0;
      let failed = match ? Number(match[2]) : 1;
      if (code !== 0 && failed === 0) failed = 1;
      if (!match && code === 0) passed = 1;
      resolve({ job, passed, failed, output: output.replace(SUMMARY, '').trimEnd(), ms: Date.now() - started });
    });
  });
}

function describe(job: Job): string {
  return `${job.file} [${job.from}, ${job.to})`;
}

async function pool(jobs: Job[], workers: number, options: WorkerOptions, onDone: (run: FileRun) => void): Promise<FileRun[]> {
  const queue = [...jobs];
  const runs: FileRun[] = [];
  const next = async (): Promise<void> => {
    for (let job = queue.shift(); job !== undefined; job = queue.shift()) {
      const run = await runJob(job, options);
      runs.push(run);
      onDone(run);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, jobs.length) }, next));
  return runs;
}

function failedLines(output: string): string[] {
  return output.split('\n').filter((line) => line.trimStart().startsWith('✗'));
}

export async function runInWorkers(files: FileTests[], workers: number, options: WorkerOptions): Promise<number> {
  const jobs: Job[] = [];
  for (const { file, tests } of files) {
    const shares = Math.ceil(tests / SHARE_SIZE);
    for (let i = 0; i < shares; i += 1) {
      jobs.push({ file, from: Math.floor((i * tests) / shares), to: Math.floor(((i + 1) * tests) / shares) });
    }
  }
  jobs.sort((a, b) => b.to - b.from - (a.to - a.from) || a.file.localeCompare(b.file) || a.from - b.from);
  console.log(`${options.label}: ${files.length} files in ${jobs.length} shares, ${workers} workers`);
  const print = (run: FileRun) => {
    if (run.output) console.log(run.output);
  };
  const first = await pool(jobs, workers, options, print);
  const retry = first.filter((run) => run.failed > 0).map((run) => run.job);
  const final = new Map(first.map((run) => [describe(run.job), run]));
  const passedOnRetry: string[] = [];
  if (retry.length > 0) {
    console.log(`${options.label}: running again the shares with failures: ${retry.map(describe).join(', ')}`);
    const second = await pool(retry, workers, options, (run) => {
      console.log(`-- second run of ${describe(run.job)}`);
      print(run);
    });
    for (const run of second) {
      const before = failedLines(final.get(describe(run.job))?.output ?? '');
      const after = new Set(failedLines(run.output));
      passedOnRetry.push(...before.filter((line) => !after.has(line)).map((line) => line.trim()));
      final.set(describe(run.job), run);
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
    stillFailing.push(...(lines.length > 0 ? lines : [`✗ ${describe(run.job)} (no test result)`]));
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
