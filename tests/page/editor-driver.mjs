// The Node side of the editor's end-to-end rig: the effect in qt_page_editor_driver
// (tests/page/EditorDriver.cpp) on a fresh per-user folder, its pages relayed into this process's
// Chromium, and waiting on what the plug-in sent to a page.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { requiredEnv } from './harness.mjs';
import { kRelayVariable, listenForWebViewEnds, readLines } from './webview-end.mjs';

const kDriverPath = requiredEnv('QT_EDITOR_DRIVER');
const kEndProgram = fileURLToPath(new URL('./webview-end.mjs', import.meta.url));
const kQuitGraceMs = 5000;
const kPollMs = 20;
const kWaitLimitMs = 60000;

// Resolves with what check() returns once it no longer throws; polls in real time, since the
// plug-in side runs on its own clock. After a generous limit, fails with check()'s last error.
export async function eventually(check) {
  const giveUp = Date.now() + kWaitLimitMs;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > giveUp) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, kPollMs));
  }
}

// Keeps the plug-in's script calls to an end in end.scripts, in order, as the page has run them:
// called from the relay's setUp, the log starts with the first command.
export function logScripts(end) {
  end.scripts = [];
  end.on('command', (command) => {
    if (command.op === 'evaluate') end.scripts.push(command.script);
  });
}

// The first script call of `name` with first argument `tag` after the first `from` scripts, once
// the page has run it.
export function scriptCall(end, name, tag, from = 0) {
  const prefix = `${name}(${tag}, `;
  return eventually(() => {
    const script = end.scripts.slice(from).find((s) => s.startsWith(prefix));
    assert.ok(script, `no ${prefix}...) yet`);
    return script;
  });
}

// The text a SAMFD or SCMFD call carries in its last argument.
export function payload(script) {
  return Buffer.from(script.match(/"([^"]*)"\)$/)[1], 'base64').toString('utf8');
}

// Every file and folder under `dir` with its contents ('folder' for a folder), keyed by path.
export function snapshot(dir) {
  const entries = {};
  for (const name of readdirSync(dir, { recursive: true })) {
    const path = join(dir, name);
    entries[name] = statSync(path).isDirectory() ? 'folder' : readFileSync(path, 'latin1');
  }
  return entries;
}

// A driver with its own relay and a per-user folder `dataHome`, alone in the fresh folder `root`.
export class EditorRig {
  static async start(browser, setUp) {
    const root = mkdtempSync(join(tmpdir(), 'qt-editor-e2e-'));
    const dataHome = join(root, 'data');
    mkdirSync(dataHome);
    const relay = await listenForWebViewEnds(browser, { setUp });
    const child = spawn(kDriverPath, [process.execPath, kEndProgram], {
      stdio: ['pipe', 'pipe', 'inherit'],
      env: { ...process.env, XDG_DATA_HOME: dataHome, [kRelayVariable]: relay.path },
    });
    return new EditorRig(root, dataHome, relay, child);
  }

  constructor(root, dataHome, relay, child) {
    this.root = root;
    this.dataHome = dataHome;
    this.relay = relay;
    this.child = child;
    this.exited = once(child, 'exit');
    // A driver that is gone shows as its exit.
    child.stdin.on('error', () => {});
    this.answers = [];
    readLines(child.stdout, (line) => {
      const answer = JSON.parse(line);
      const waiting = this.answers.shift();
      if (answer.error) waiting?.reject(new Error(answer.error));
      else waiting?.resolve(answer);
    });
    this.exited.then(() => this.answers.splice(0).forEach(({ reject }) => reject(new Error('the driver exited'))));
  }

  // Sends one driver command; resolves with its answer, or fails with the error it answers.
  command(line) {
    return new Promise((resolve, reject) => {
      this.answers.push({ resolve, reject });
      this.child.stdin.write(`${line}\n`);
    });
  }

  async values() {
    return (await this.command('values')).values;
  }

  // Opens the editor; resolves with its end once the page has run the opening's last call (the
  // user preset list).
  async open() {
    await this.command('open');
    const end = await this.relay.nextEnd();
    const ran = [];
    end.on('command', ({ op }) => ran.push(op));
    end.closed.then(() => ran.push('(closed)'));
    await scriptCall(end, 'SAMFD', 200).catch((error) => {
      throw new Error(`${error.message}; the page ran ${[...new Set(ran)].join(', ')}; errors: ${end.errors}`);
    });
    return end;
  }

  // Ends the driver (killed by its id when it does not quit in time), the relayed pages with it,
  // and removes the folders. Once.
  stop() {
    this.stopped ??= this.#stop();
    return this.stopped;
  }

  async #stop() {
    this.child.stdin.end('quit\n');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), kQuitGraceMs);
    await this.exited;
    clearTimeout(timer);
    this.relay.close();
    rmSync(this.root, { recursive: true, force: true });
  }
}
