// The Chromium end of the web-view protocol, driven through its relay the way an end-to-end test
// drives it: this process plays the plug-in side on the protocol socket and holds the page.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { kRelayVariable, listenForWebViewEnds, readLines } from './webview-end.mjs';

const kEndProgram = fileURLToPath(new URL('./webview-end.mjs', import.meta.url));
const kClockStart = Date.UTC(2024, 3, 10, 12);

let browser;
before(async () => {
  browser = await launchChromium();
});
after(() => browser?.close());

// Starts the end program with a protocol socket whose other side this test holds.
function startEnd(relayPath) {
  const child = spawn(process.execPath, [kEndProgram], {
    stdio: ['ignore', 'inherit', 'inherit', 'pipe'],
    env: { ...process.env, QT_WEBVIEW_FD: '3', [kRelayVariable]: relayPath },
  });
  const socket = child.stdio[3];
  const events = [];
  readLines(socket, (line) => events.push(JSON.parse(line)));
  const send = (...commands) => socket.write(commands.map((c) => `${JSON.stringify(c)}\n`).join(''));
  return { child, socket, events, send };
}

async function eventsUntil(plugIn, count) {
  while (plugIn.events.length < count) await once(plugIn.socket, 'data');
  return plugIn.events.splice(0);
}

const kPage = `<!DOCTYPE html><html><body><p id="text">gr\u00fc\u00dfe "quoted"\nsecond line</p><script>
  order.push('page script');
  IPlugSendMsg({ msg: 'loaded', order, now: Date.now(), size: [innerWidth, innerHeight] });
</script></body></html>`;

test('commands run in order, document scripts first, posts come back as their JSON text', async () => {
  const relay = await listenForWebViewEnds(browser, {
    setUp: async (end) => {
      await end.page.clock.install({ time: kClockStart - 1000 });
      await end.page.clock.pauseAt(kClockStart);
    },
  });
  const plugIn = startEnd(relay.path);
  plugIn.send(
    { op: 'open', parent: 0, width: 500, height: 300 },
    { op: 'addDocumentScript', script: 'function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};' },
    { op: 'addDocumentScript', script: "window.order = ['document script'];" },
    { op: 'loadPage', html: kPage },
  );
  const end = await relay.nextEnd();
  const loaded = await eventsUntil(plugIn, 2);
  assert.deepEqual(loaded.find((e) => e.op === 'navigationCompleted'), { op: 'navigationCompleted', success: true });
  assert.equal(loaded.find((e) => e.op === 'webMessage').json,
    `{"msg":"loaded","order":["document script","page script"],"now":${kClockStart},"size":[500,300]}`);
  assert.equal(await end.page.textContent('#text'), 'gr\u00fc\u00dfe "quoted"\nsecond line');

  // Each script runs after the one before; one that throws stops nothing; lines the end cannot
  // read change nothing.
  const resized = end.nextCommand('resize');
  plugIn.send(
    { op: 'evaluate', script: 'order.push(1)' },
    { op: 'evaluate', script: 'throw new Error("bad script")' },
    { op: 'evaluate', script: 'order.push(2); order.push(3)' },
    { op: 'frobnicate' },
    { op: 'evaluate', script: 42 },
    { op: 'resize', width: 640, height: 480 },
    { op: 'evaluate', script: 'IPlugSendMsg({ order, size: [innerWidth, innerHeight] })' },
  );
  plugIn.socket.write('not json\n');
  assert.deepEqual(await eventsUntil(plugIn, 1), [{
    op: 'webMessage',
    json: '{"order":["document script","page script",1,2,3],"size":[640,480]}',
  }]);
  await resized;
  assert.equal(end.errors.length, 1);
  assert.match(end.errors[0], /bad script/);
  assert.deepEqual(end.refused, []);

  // End of input: the end program exits by itself and the page's connection closes.
  plugIn.socket.end();
  const [code] = await once(plugIn.child, 'exit');
  assert.equal(code, 0);
  await end.closed;
  relay.close();
});
