// Opens the built editor page in Debian's headless Chromium with a recorder standing in for the
// plug-in side: it records what the page posts through IPlugSendMsg and makes the plug-in's script
// calls. The page is served from a made-up origin; every other request is refused and recorded.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { collectErrors, launchChromium, servePage } from './chromium.mjs';

// Paths from the CTest registration (editor/page/CMakeLists.txt).
export function requiredEnv(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests through ctest -L page`);
  return value;
}

export const kEditorHtmlPath = requiredEnv('QT_EDITOR_HTML');
// The 1.0.0 page of the AAX library.
export const kEditor100HtmlPath = requiredEnv('QT_EDITOR_100_HTML');
export const kEditorPageCppPath = requiredEnv('QT_EDITOR_PAGE_CPP');
export const kArtifactsDir = requiredEnv('QT_PAGE_ARTIFACTS');
const kPageUrl = 'http://editor.invalid/';

// The parameter descriptions as the plug-in writes them, index order.
const kParams = [
  [0, 'Positive knee width', 'float', 0, 30, 0, 0.1, 'dB'],
  [1, 'Negative knee width', 'float', 0, 30, 0, 0.1, 'dB'],
  [2, 'Link knee', 'bool', 0, 1, 1, 1, ''],
  [3, 'Positive ceiling', 'float', -30, 0, 0, 0.1, 'dB'],
  [4, 'Negative ceiling', 'float', -30, 0, 0, 0.1, 'dB'],
  [5, 'Link ceiling', 'bool', 0, 1, 1, 1, ''],
  [6, 'Input', 'float', -15, 15, 0, 0.1, 'dB'],
  [7, 'Output', 'float', -15, 15, 0, 0.1, 'dB'],
  [8, 'Link I/O', 'bool', 0, 1, 1, 1, ''],
  [9, 'Delta', 'bool', 0, 1, 0, 1, ''],
  [10, 'Bypass', 'bool', 0, 1, 0, 1, ''],
  [11, 'Oversampling', 'enum', 0, 4, 4, 1, ''],
];

export function paramDescription(index) {
  const [id, name, type, min, max, def, step, label] = kParams[index];
  const f = (v) => v.toFixed(6);
  return `{"id":${id}, "name":"${name}", "type":"${type}", "min":${f(min)}, "max":${f(max)}, ` +
    `"default":${f(def)}, "step":${f(step)}, "rate":"control","displayType":0,"label":"${label}"}`;
}

export const kDefaults = kParams.map(([, , , min, max, def]) => (def - min) / (max - min));

export const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

// "SCMFD(...)" and "SAMFD(...)" script texts exactly as the plug-in formats them.
export function scmfd(ctrlTag, msgTag, payload) {
  const text = b64(payload);
  return `SCMFD(${ctrlTag}, ${msgTag}, ${text.length + 1}, "${text}")`;
}

export function samfd(msgTag, payload) {
  const text = b64(payload);
  return `SAMFD(${msgTag}, ${text.length + 1}, "${text}")`;
}

export const kPlugInfo = {
  buildDate: 'Apr 10 2024',
  copyright: 'Copyright 2024 Quorva',
  dark: 0,
  factoryPresets: ['Empty'],
  height: 720,
  manufacturer: 'Quorva',
  name: 'QuorvaTrelix',
  trackname: '',
  version: '1.0.1',
  width: 1080,
};

const kRecorder = `
  window.__sent = [];
  window.IPlugSendMsg = (m) => { window.__sent.push(JSON.parse(JSON.stringify(m))); };
`;

// One browser per test file (launched on a fresh temporary profile), a fresh context per page,
// each opening the page at htmlPath.
export function useBrowser(htmlPath = kEditorHtmlPath) {
  const state = {};
  before(async () => {
    state.browser = await launchChromium();
    state.html = readFileSync(htmlPath);
  });
  after(async () => {
    await state.browser?.close();
  });
  return state;
}

// Fake time of the page's first script when the clock option is given.
export const kPageStart = Date.UTC(2024, 3, 10, 12);

const kViewport = { width: 1080, height: 720 };

// Opens the page at 1080 x 720 or at viewport. Options: screen (default: the window's size), colorScheme,
// clock (the page's timers run only when the test moves Playwright's clock; time stands at
// kPageStart while the page loads), describe (send the twelve descriptions and default values;
// default true).
export async function openEditor(state, options = {}) {
  const viewport = options.viewport ?? kViewport;
  const context = await state.browser.newContext({
    viewport,
    screen: options.screen ?? viewport,
    colorScheme: options.colorScheme ?? 'light',
  });
  const refused = await servePage(context, kPageUrl, () => state.html);
  const page = await context.newPage();
  const errors = collectErrors(page);
  await page.addInitScript(kRecorder);
  if (options.clock) {
    await page.clock.install({ time: kPageStart - 1000 });
    await page.clock.pauseAt(kPageStart);
  }
  await page.goto(kPageUrl, { waitUntil: 'load' });
  const editor = new Editor(page, context, refused, errors);
  if (options.describe !== false) await editor.describeAll();
  return editor;
}

export class Editor {
  constructor(page, context, refused, errors) {
    this.page = page;
    this.context = context;
    this.refused = refused;
    this.errors = errors;
  }

  close() {
    return this.context.close();
  }

  // Runs script calls of the plug-in side, in order.
  call(...scripts) {
    return this.page.evaluate(scripts.join(';\n'));
  }

  async describeAll() {
    await this.call(...kParams.map((_, i) => scmfd(i, -1, paramDescription(i))));
    await this.call(...kDefaults.map((v, i) => `SPVFD(${i}, ${v.toFixed(6)})`));
  }

  // Messages the page posted since the last call, parsed; SAMFUI data decoded to text.
  async takeSent() {
    const sent = await this.page.evaluate(() => window.__sent.splice(0));
    return sent.map((m) => (m.msg === 'SAMFUI'
      ? { ...m, text: Buffer.from(m.data, 'base64').toString('utf8') } : m));
  }

  value(paramIdx) {
    return this.page.evaluate((i) => GetControlByParamId(i)[0]._value, paramIdx);
  }

  box(elementId) {
    return this.page.inputValue(`#${elementId}`);
  }
}

export const spvfui = (sent) => sent.filter((m) => m.msg === 'SPVFUI');

// Segment values from `from` to `to`, both included, in either direction.
export const segmentRange = (from, to) =>
  Array.from({ length: Math.abs(to - from) + 1 }, (_, i) => from + Math.sign(to - from) * i);

// The data-value of every lit segment of meter `id`, top to bottom.
export function litSegments(editor, id) {
  return editor.page.evaluate((meterId) =>
    Array.from(document.querySelectorAll(`#${meterId} p.meter-on`), (p) => Number(p.dataset.value)), id);
}

// Runs the page's clock (installed with the clock option) to `ms` after kPageStart, then makes the
// script calls.
export async function runClockTo(editor, ms, ...calls) {
  const now = await editor.page.evaluate(() => Date.now());
  await editor.page.clock.runFor(kPageStart + ms - now);
  if (calls.length) await editor.call(...calls);
}

// The number box of each fader, with its parameter.
export const kFaderBoxes = [['input-val', 6], ['output-val', 7], ['ceilingtop-val', 3], ['ceilingbottom-val', 4],
  ['kneetop-val', 0], ['kneebottom-val', 1]];

// Every value of every fader, in steps of 0.1 across its range, set through its control: the
// values whose text does not fit in the number box, as "id value".
export function cutNumberBoxValues(editor) {
  const ranges = kFaderBoxes.map(([id, index]) => [id, index, kParams[index][3], kParams[index][4]]);
  return editor.page.evaluate((faders) => {
    const cut = [];
    for (const [id, index, min, max] of faders) {
      const box = document.getElementById(id);
      const control = GetControlByParamId(index)[0];
      for (let tenths = Math.round(min * 10); tenths <= Math.round(max * 10); tenths++) {
        control.setValue((tenths / 10 - min) / (max - min));
        if (box.scrollWidth > box.clientWidth) cut.push(`${id} ${box.value}`);
      }
    }
    return cut;
  }, ranges);
}

// At each viewport: no value of any fader is cut in its number box; then a screenshot with wide
// values in every box, to artifacts/<prefix>-<width>x<height>.png.
export async function checkNumberBoxesAt(state, viewports, prefix) {
  mkdirSync(kArtifactsDir, { recursive: true });
  for (const viewport of viewports) {
    const size = `${viewport.width}x${viewport.height}`;
    const editor = await openEditor(state, { viewport });
    await editor.page.evaluate(() => document.fonts.ready);
    assert.deepEqual(await cutNumberBoxValues(editor), [], size);
    // -14.9, -14.8, -19.2, -26.5, 29.9 and 28.8 dB.
    await editor.call('SPVFD(6, 0.003333)', 'SPVFD(7, 0.006667)', 'SPVFD(3, 0.360000)', 'SPVFD(4, 0.116667)',
      'SPVFD(0, 0.996667)', 'SPVFD(1, 0.960000)');
    assert.deepEqual(await Promise.all(kFaderBoxes.map(([id]) => editor.box(id))),
      ['-14.9', '-14.8', '-19.2', '-26.5', '29.9', '28.8'], size);
    await editor.page.screenshot({ path: join(kArtifactsDir, `${prefix}-${size}.png`) });
    assert.deepEqual(editor.errors, []);
    await editor.close();
  }
}
