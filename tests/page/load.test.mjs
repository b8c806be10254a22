// The built page: self-contained, complete, its bound elements, control creation and the
// parameter descriptions; and the C++ source that embeds it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { kEditorHtmlPath, kEditorPageCppPath, openEditor, paramDescription, scmfd, useBrowser } from './harness.mjs';

const state = useBrowser();

test('the page loads with every outside request refused and renders completely', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await page.evaluate(() => document.fonts.ready);
  const facts = await page.evaluate(() => ({
    compatMode: document.compatMode,
    theme: document.documentElement.getAttribute('data-bs-theme'),
    rootStyle: document.documentElement.getAttribute('style'),
    title: document.title,
    fonts: Array.from(document.fonts, (f) => `${f.family}:${f.status}`).sort(),
    headingFont: getComputedStyle(document.querySelector('h3')).fontFamily,
    bodyFont: getComputedStyle(document.body).fontFamily,
    images: Array.from(document.images, (img) =>
      `${img.className}:${img.complete}:${img.naturalWidth}x${img.naturalHeight}:${img.src.slice(0, 22)}`),
    bootstrapJs: bootstrap.Modal.VERSION,
    bootstrapCss: document.querySelector('style').textContent.includes('Bootstrap  v5.3.0-alpha1'),
    chartJs: Array.from(document.scripts).some((s) => s.textContent.includes('Chart.js v2.9.4')),
    chartDrawn: document.transferChart.chartArea.right > document.transferChart.chartArea.left,
  }));
  assert.deepEqual(editor.refused, []);
  assert.deepEqual(editor.errors, []);
  assert.deepEqual(facts, {
    compatMode: 'BackCompat',
    theme: 'light',
    rootStyle: 'font-size:1.3vw',
    title: 'Quorva Trelix',
    fonts: ['Oxanium:loaded', 'Titillium Web:loaded'],
    headingFont: 'Oxanium, sans-serif',
    bodyFont: '"Titillium Web", sans-serif',
    images: [
      'img-fluid plug-logo:true:205x66:data:image/png;base64,',
      'img-fluid quorva-logo:true:526x135:data:image/png;base64,',
      'quorva-logo mb-3:true:526x135:data:image/png;base64,',
      'plug-logo w-50 ms-1 mb-3:true:205x66:data:image/png;base64,',
    ],
    bootstrapJs: '5.3.2',
    bootstrapCss: true,
    chartJs: true,
    chartDrawn: true,
  });
  // The whole page fits the window: nothing below the footer is cut off.
  const footerBottom = await page.evaluate(() => document.querySelector('footer').getBoundingClientRect().bottom);
  assert.ok(footerBottom <= 720, `footer ends at ${footerBottom}`);
  await editor.close();
});

const kParamElements = [
  ['input', 'vertical-fader', 6, 'iVerticalFader'],
  ['link-io', 'switch', 8, 'iSwitch'],
  ['oversampling', 'select', 11, 'iSelect'],
  ['ceilingtop', 'vertical-fader', 3, 'iVerticalFader'],
  ['link-ceiling', 'switch', 5, 'iSwitch'],
  ['ceilingbottom', 'vertical-fader', 4, 'iVerticalFader'],
  ['kneetop', 'vertical-fader', 0, 'iVerticalFader'],
  ['link-knee', 'switch', 2, 'iSwitch'],
  ['kneebottom', 'vertical-fader', 1, 'iVerticalFader'],
  ['output', 'vertical-fader', 7, 'iVerticalFader'],
  ['delta', 'switch', 9, 'iSwitch'],
  ['bypass', 'switch', 10, 'iSwitch'],
];

const kLevelLabels = ['0', '-3', '-6', '-9', '-12', '-18', '-24', '-30', '-36', '-42'];
const kMeters = [
  ['l-meter-in', -42, 0, 100, 43, kLevelLabels],
  ['r-meter-in', -42, 0, 101, 43, kLevelLabels],
  ['gr-meter', 0, 12, 104, 13, ['0', '-3', '-6', '-9', '-12']],
  ['l-meter-out', -42, 0, 102, 43, kLevelLabels],
  ['r-meter-out', -42, 0, 103, 43, kLevelLabels],
];

test('twelve parameter controls and five meters are created once, from the table only', async () => {
  const editor = await openEditor(state, { describe: false });
  const { page } = editor;
  const created = await page.evaluate(() => controls.map((c) =>
    [c._domElement.id, c.constructor.name, c.getParamIdx(), Number(c.getMessageIdx())]));
  assert.deepEqual(created, [
    ...kMeters.map(([id, , , tag]) => [id, 'iSegmentMeter', -1, tag]),
    ...kParamElements.map(([id, , paramIdx, cls]) => [id, cls, paramIdx, -1]),
  ]);

  const markup = await page.evaluate(() => ({
    params: Array.from(document.querySelectorAll('[data-paramid]'),
      (el) => [el.id, el.dataset.controltype, Number(el.dataset.paramid)]),
    meters: Array.from(document.querySelectorAll('[data-messageid]'), (el) => [
      el.id, Number(el.dataset.minval), Number(el.dataset.maxval), Number(el.dataset.messageid),
      el.children.length, Array.from(el.children, (p) => p.textContent).filter((t) => t !== '\u00a0'),
    ]),
  }));
  assert.deepEqual(markup.params, kParamElements.map(([id, type, paramIdx]) => [id, type, paramIdx]));
  assert.deepEqual(markup.meters, kMeters);

  // A second set-up (as every description calls it) adds nothing and announces nothing.
  const again = await page.evaluate(() => {
    let setups = 0;
    window.addEventListener('ControlSetup', () => { setups += 1; });
    SetupControls();
    return { count: controls.length, setups };
  });
  assert.deepEqual(again, { count: 17, setups: 0 });
  await editor.call(scmfd(6, -1, paramDescription(6)));
  assert.equal(await page.evaluate(() => controls.length), 17);

  // Type names are looked up, never run: unknown and prototype names create nothing.
  const odd = await page.evaluate(() => {
    controls.length = 0;
    for (const type of ['constructor', '__proto__', 'toString', 'alert(1)']) {
      const el = document.createElement('div');
      el.id = `odd-${type}`;
      el.dataset.paramid = '3';
      el.dataset.controltype = type;
      document.body.append(el);
    }
    SetupControls();
    return controls.length;
  });
  assert.equal(odd, 17);
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('parameter descriptions set the ranges the controls show', async () => {
  const editor = await openEditor(state, { describe: false });
  assert.equal(await editor.box('input-val'), '', 'no description yet: empty box');
  // Parameter 6's description is 159 bytes: "SCMFD(6, -1, 213, <212 characters>)".
  assert.equal(Buffer.byteLength(paramDescription(6)), 159);
  assert.match(scmfd(6, -1, paramDescription(6)), /^SCMFD\(6, -1, 213, "[A-Za-z0-9+/]{212}"\)$/);

  await editor.describeAll();
  const fields = await editor.page.evaluate(() => controls.filter((c) => c.getParamIdx() >= 0).map((c) =>
    [c.getParamIdx(), c._minVal, c._maxVal, c._defaultVal, c._step, c._label]));
  assert.deepEqual(fields, [
    [6, -15, 15, 0, 10, 'dB'], [8, 0, 1, 1, 1, ''], [11, 0, 4, 4, 1, ''],
    [3, -30, 0, 0, 10, 'dB'], [5, 0, 1, 1, 1, ''], [4, -30, 0, 0, 10, 'dB'],
    [0, 0, 30, 0, 10, 'dB'], [2, 0, 1, 1, 1, ''], [1, 0, 30, 0, 10, 'dB'],
    [7, -15, 15, 0, 10, 'dB'], [9, 0, 1, 0, 1, ''], [10, 0, 1, 0, 1, ''],
  ]);
  const shown = await editor.page.evaluate(() => ({
    boxes: ['input', 'output', 'ceilingtop', 'kneebottom'].map((id) => document.getElementById(`${id}-val`).value),
    oversampling: document.getElementById('oversampling').value,
    switches: ['link-io', 'link-knee', 'delta'].map((id) => document.getElementById(id).checked),
  }));
  assert.deepEqual(shown, { boxes: ['0', '0', '0', '0'], oversampling: '4', switches: [true, true, false] });
  // Values from the plug-in are shown, never sent back.
  assert.deepEqual((await editor.takeSent()).filter((m) => m.msg === 'SPVFUI'), []);
  await editor.close();
});

test('the generated C++ source embeds the built page as base64 with a large enough buffer', () => {
  const page = readFileSync(kEditorHtmlPath);
  const cpp = readFileSync(kEditorPageCppPath, 'utf8');
  const text = cpp.match(/kEditorPageBase64\[\] = "([^"]*)";/)[1];
  const length = Number(cpp.match(/kEditorPageBase64Length = (\d+);/)[1]);
  const bufferSize = Number(cpp.match(/kEditorPageDecodeBufferSize = (\d+);/)[1]);
  assert.match(text, /^[A-Za-z0-9+/]+={1,2}$/);
  assert.equal(length, text.length);
  assert.ok(Buffer.from(text, 'base64').equals(page), 'decodes to editor.html byte for byte');
  assert.equal(bufferSize, (text.length / 4) * 3);
  assert.ok(bufferSize >= page.length + 1);
});
