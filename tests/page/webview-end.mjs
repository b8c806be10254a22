// The Chromium end of the web-view line protocol (platform/webview/WebViewProtocol.h): the page of
// a ProcessWebView, shown in Debian's headless Chromium through Playwright.
//
// The plug-in side starts this program and hands it the protocol socket as the descriptor named by
// QT_WEBVIEW_FD (Playwright maps its own pipes onto descriptors 3 and 4 of Chromium, so the browser
// never holds it). It then runs in one of two ways:
// - Alone: it launches its own Chromium and serves the protocol until end of input, then exits.
//   For C++ tests that need a real page and nothing more.
// - Relayed: with QT_WEBVIEW_RELAY naming a Unix socket, it only copies bytes between the protocol
//   socket and that socket, and exits when either side ends. An end-to-end test in Node listens
//   there (listenForWebViewEnds), starts the C++ program under test with QT_WEBVIEW_RELAY in its
//   environment (the plug-in side passes it on), and gets each WebViewEnd in its own process:
//   `end.page` is a Playwright page, so the test drags faders, reads elements, takes screenshots
//   and moves `page.clock` itself while the plug-in side drives the same page through the
//   protocol. setUp(end) runs before the first command: the place to install the page's clock.
//
// The page: the plug-in's HTML is served at http://editor.invalid/, every other request refused and
// recorded in `end.refused`; `window.chrome.webview.postMessage(object)` sends
// JSON.stringify(object) back as a posted message; document scripts are init scripts, run after
// that and before the document's own scripts. Commands run one at a time in arrival order, each
// finished before the next starts; a script's result is not waited for, and a script that throws
// is recorded in `end.errors` with the page's own errors.
import { EventEmitter } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { collectErrors, launchChromium, servePage } from './chromium.mjs';

export const kRelayVariable = 'QT_WEBVIEW_RELAY';
const kDescriptorVariable = 'QT_WEBVIEW_FD';
const kPageUrl = 'http://editor.invalid/';
const kPostBinding = '__qtWebViewPost';
const kCloseGraceMs = 500;
const kWebViewShim = `
  window.chrome = window.chrome || {};
  window.chrome.webview = { postMessage: (message) => window.${kPostBinding}(JSON.stringify(message)) };
`;

// The members each command needs, with their types; any other line is ignored.
const kCommands = new Map([
  ['open', { parent: 'number', width: 'number', height: 'number' }],
  ['addDocumentScript', { script: 'string' }],
  ['loadPage', { html: 'string' }],
  ['evaluate', { script: 'string' }],
  ['resize', { width: 'number', height: 'number' }],
]);

function parseCommand(line) {
  let command;
  try {
    command = JSON.parse(line);
  } catch {
    return null;
  }
  const members = kCommands.get(command?.op);
  if (!members) return null;
  return Object.entries(members).every(([name, type]) => typeof command[name] === type) ? command : null;
}

// Calls onLine with every "\n"-ended line the stream brings, without the "\n".
export function readLines(stream, onLine) {
  let held = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    const lines = (held + chunk).split('\n');
    held = lines.pop();
    lines.forEach(onLine);
  });
}

// Runs a script as a top-level script of the page (its declarations become globals), without
// waiting for what it returns.
const runScript = (source) => {
  (0, eval)(source);
};

// Runs each script as runScript does, one after the other; returns the error text of each that throws.
const runScripts = (sources) => sources.flatMap((source) => {
  try {
    (0, eval)(source);
    return [];
  } catch (error) {
    return [String(error)];
  }
});

// One page serving the protocol that arrives on `stream`, in a context of its own that closes with
// the stream. Emits 'command' with each command once it has run.
export class WebViewEnd extends EventEmitter {
  #stream;
  #html = '';
  #work;
  #pending = [];

  constructor(browser, stream, { setUp } = {}) {
    super();
    this.#stream = stream;
    this.refused = [];
    this.errors = [];
    // A plug-in side that is gone shows as the end of the stream.
    stream.on('error', () => {});
    this.#work = this.#open(browser, setUp).catch((error) => {
      console.error(`webview-end: no page: ${error}`);
      stream.destroy();
    });
    // Resolves once the plug-in side has ended and the page is closed.
    this.closed = new Promise((resolve) => stream.once('close', resolve))
      .then(() => this.#work)
      .then(() => this.context?.close());
    readLines(stream, (line) => {
      const command = parseCommand(line);
      if (!command) return;
      this.#pending.push(command);
      this.#work = this.#work.then(() => this.#runPending());
    });
  }

  // Resolves with the next command of kind `op` once it has run.
  nextCommand(op) {
    return new Promise((resolve) => {
      const listener = (command) => {
        if (command.op !== op) return;
        this.off('command', listener);
        resolve(command);
      };
      this.on('command', listener);
    });
  }

  async #open(browser, setUp) {
    this.context = await browser.newContext();
    this.refused = await servePage(this.context, kPageUrl, () => this.#html);
    this.page = await this.context.newPage();
    this.errors = collectErrors(this.page);
    await this.page.exposeBinding(kPostBinding, (source, json) => {
      if (typeof json === 'string') this.#send({ op: 'webMessage', json });
    });
    await this.page.addInitScript(kWebViewShim);
    await setUp?.(this);
  }

  // Runs the next pending command. Scripts waiting one after another go to the page in one call,
  // so the page keeps up with a plug-in that sends them faster than a round trip each; the calls
  // queued for them then find nothing left to run.
  async #runPending() {
    if (this.#stream.destroyed || this.#pending.length === 0) return;
    const other = this.#pending.findIndex((command) => command.op !== 'evaluate');
    const commands = this.#pending.splice(0, other === 0 ? 1 : other === -1 ? this.#pending.length : other);
    if (commands[0].op === 'evaluate') {
      const errors = await this.page.evaluate(runScripts, commands.map((command) => command.script))
        .catch((error) => [String(error)]);
      this.errors.push(...errors);
    } else {
      await this.#run(commands[0]);
    }
    for (const command of commands) this.emit('command', command);
  }

  async #run(command) {
    switch (command.op) {
      case 'open':
      case 'resize':
        if (command.width > 0 && command.height > 0) {
          await this.page.setViewportSize({ width: command.width, height: command.height });
        }
        break;
      case 'addDocumentScript':
        // Playwright wraps init scripts in a function; the source itself runs as a top-level script.
        await this.page.addInitScript(runScript, command.script);
        break;
      case 'loadPage': {
        this.#html = command.html;
        const success = await this.page.goto(kPageUrl, { waitUntil: 'load' }).then(() => true, (error) => {
          this.errors.push(String(error));
          return false;
        });
        this.#send({ op: 'navigationCompleted', success });
        break;
      }
    }
  }

  #send(event) {
    if (!this.#stream.destroyed) this.#stream.write(`${JSON.stringify(event)}\n`);
  }
}

// Listens for relayed ends on a fresh Unix socket. `path` goes into QT_WEBVIEW_RELAY of the program
// under test; nextEnd() resolves with the next end that connects; close() stops listening and ends
// every connection, so each relaying end program exits.
export async function listenForWebViewEnds(browser, options = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'qt-webview-'));
  const path = join(dir, 'relay.sock');
  const ends = [];
  const waiting = [];
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
    const end = new WebViewEnd(browser, socket, options);
    if (waiting.length > 0) waiting.shift()(end);
    else ends.push(end);
  });
  await new Promise((resolve) => server.listen(path, resolve));
  return {
    path,
    nextEnd: () => (ends.length > 0 ? Promise.resolve(ends.shift()) : new Promise((resolve) => waiting.push(resolve))),
    close: () => {
      server.close();
      sockets.forEach((socket) => socket.destroy());
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

function relay(stream, path) {
  const peer = net.connect(path);
  // Read at once, however busy the test's process is: the plug-in side gives up on a write that
  // stalls for seconds.
  stream.on('data', (chunk) => peer.write(chunk));
  peer.pipe(stream, { end: false });
  // Whatever one side sent before it ended still reaches the other.
  stream.on('end', () => peer.end(() => process.exit(0)));
  peer.on('end', () => stream.end(() => process.exit(0)));
  stream.on('error', () => process.exit(1));
  peer.on('error', () => process.exit(1));
}

// Ends with the plug-in side: closes the browser (so Chromium is reaped here) and exits, within a
// short grace whatever the browser does.
async function serveAlone(stream) {
  let browser;
  stream.on('close', () => {
    setTimeout(() => process.exit(0), kCloseGraceMs).unref();
    browser?.close().finally(() => process.exit(0));
    if (!browser) process.exit(0);
  });
  browser = await launchChromium();
  new WebViewEnd(browser, stream);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const stream = new net.Socket({ fd: Number(process.env[kDescriptorVariable]), readable: true, writable: true });
  const relayPath = process.env[kRelayVariable];
  if (relayPath) relay(stream, relayPath);
  else await serveAlone(stream);
}
