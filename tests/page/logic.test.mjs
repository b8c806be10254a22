// Page logic: plug-in information, interface mode, preset list and dialogs, transfer curve,
// resize handle and the small-screen request.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { b64, kPageStart, kPlugInfo, openEditor, samfd, useBrowser } from './harness.mjs';

const state = useBrowser();

const samfui = (sent) => sent.filter((m) => m.msg === 'SAMFUI').map((m) => [m.msgTag, m.ctrlTag, m.text]);
const theme = (editor) => editor.page.evaluate(() => document.documentElement.getAttribute('data-bs-theme'));
const aboutText = (editor) => editor.page.evaluate(() => Array.from(
  document.querySelector('#aboutModal .modal-body p').childNodes,
  (node) => (node.nodeName === 'BR' ? '\n' : node.textContent)).join(''));

// Clicks `opener` and waits until Bootstrap has finished showing the dialog.
async function openDialog(editor, opener, dialogId) {
  const shown = editor.page.evaluate((id) => new Promise((resolve) =>
    document.getElementById(id).addEventListener('shown.bs.modal', resolve, { once: true })), dialogId);
  await editor.page.click(opener);
  await shown;
}

async function closeDialog(editor, closer, dialogId) {
  const hidden = editor.page.evaluate((id) => new Promise((resolve) =>
    document.getElementById(id).addEventListener('hidden.bs.modal', resolve, { once: true })), dialogId);
  if (closer) await editor.page.click(closer);
  await hidden;
}

test('plug-in information fills the About texts as plain text and sets the theme', async () => {
  const editor = await openEditor(state, { colorScheme: 'dark' });
  assert.equal(await aboutText(editor), 'Version {plugInfo.version}\n{plugInfo.copyright}\nBuilt on {plugInfo.buildDate}');
  const copyright = '<b>\u00a9 2024 Quorva</b> & $& Co';
  await editor.call(samfd(-2, JSON.stringify({ ...kPlugInfo, copyright, dark: 2 })));
  assert.equal(await aboutText(editor), `Version 1.0.1\n${copyright}\nBuilt on Apr 10 2024`);
  assert.equal(await editor.page.locator('#aboutModal b').count(), 0);
  assert.equal(await theme(editor), 'dark');

  // Modes: 1 light, 2 dark, 0 the system's (dark here); anything else changes nothing; a payload
  // that is no JSON object changes nothing either.
  const cases = [
    [samfd(-2, JSON.stringify({ ...kPlugInfo, dark: 1 })), 'light'],
    [samfd(-2, JSON.stringify({ ...kPlugInfo, dark: 0 })), 'dark'],
    ['handleUIModeChange("1")', 'light'],
    [samfd(-2, JSON.stringify({ ...kPlugInfo, dark: 7 })), 'light'],
    ['handleUIModeChange("2")', 'dark'],
    [samfd(-2, '{"dark":1'), 'dark'],
    [samfd(-2, '[1]'), 'dark'],
    [samfd(-2, JSON.stringify({ ...kPlugInfo, dark: '1' })), 'light'],
  ];
  for (const [call, expected] of cases) {
    await editor.call(call);
    assert.equal(await theme(editor), expected, call);
  }
  assert.equal(await editor.page.evaluate(() => document.plugInfo.dark), '1');
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('the theme recolours the chart grid; the zero lines keep their first colour', async () => {
  const editor = await openEditor(state);
  const grid = () => editor.page.evaluate(() => {
    const { xAxes, yAxes } = document.transferChart.options.scales;
    return [xAxes[0].gridLines.color, yAxes[0].gridLines.color, xAxes[0].gridLines.zeroLineColor, yAxes[0].gridLines.zeroLineColor];
  });
  assert.deepEqual(await grid(), ['#e9ecef', '#e9ecef', '#e9ecef', '#e9ecef']);
  await editor.call('handleUIModeChange(2)');
  assert.deepEqual(await grid(), ['#343a40', '#343a40', '#e9ecef', '#e9ecef']);
  await editor.call('handleUIModeChange(1)');
  assert.deepEqual(await grid(), ['#e9ecef', '#e9ecef', '#e9ecef', '#e9ecef']);
  await editor.close();
});

test('auto mode follows the system scheme until the user picks a mode in About', async () => {
  const editor = await openEditor(state, { colorScheme: 'light' });
  const { page } = editor;
  await editor.call(samfd(-2, JSON.stringify(kPlugInfo)));
  await editor.takeSent();
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForFunction(() => document.documentElement.getAttribute('data-bs-theme') === 'dark');

  // However often the dialog opens, one choice sends one message; reopened it shows the choice.
  for (const [shows, choice] of [['0', null], ['0', '1'], ['1', null]]) {
    await openDialog(editor, '.plug-logo', 'aboutModal');
    assert.equal(await page.inputValue('#dark'), shows);
    if (choice) {
      await page.selectOption('#dark', choice);
      assert.equal(await theme(editor), 'light');
      assert.deepEqual(samfui(await editor.takeSent()), [[999, -1, '{"dark":"1"}']]);
    }
    await closeDialog(editor, '#aboutModalOk', 'aboutModal');
  }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.equal(await theme(editor), 'light');
  await editor.close();
});

test('the preset list: headers, classes, exact names; a choice loads, Save saves', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  const users = ['<img src=x onerror="IPlugSendMsg(1)">', 'Ωμέγα 预设', 'a&amp;b'];
  await editor.call(samfd(-2, JSON.stringify(kPlugInfo)));
  // Several rebuilds leave one change handler; a broken list changes nothing.
  for (let i = 0; i < 3; i++) await editor.call(samfd(200, JSON.stringify(users)));
  await editor.call(samfd(200, '["x", 3]'), samfd(200, 'not json'));
  const list = await page.evaluate(() => Array.from(document.getElementById('presets').options,
    (o) => [o.textContent, o.value, o.className, o.disabled, o.selected]));
  assert.deepEqual(list, [
    ['Factory Presets', 'Factory Presets', '', true, false],
    ['Empty', 'Empty', 'factory-preset', false, true],
    ['User Presets', 'User Presets', '', true, false],
    ...users.map((name) => [name, name, 'user-preset', false, false]),
  ]);
  assert.equal(await page.locator('#presets img').count(), 0);
  await editor.takeSent();

  const choices = [[users[1], 101], [users[0], 101], ['Empty', 100]];
  for (const [name, tag] of choices) {
    await openDialog(editor, '#loadPreset', 'loadPresetModal');
    const closed = closeDialog(editor, null, 'loadPresetModal');
    await page.selectOption('#presets', name);
    await closed;
    assert.deepEqual(samfui(await editor.takeSent()), [[tag, -1, name]]);
  }

  await openDialog(editor, '#savePreset', 'savePresetModal');
  await page.fill('#presetName', 'Mix <1> & Ω');
  await page.press('#presetName', 'Enter');
  assert.deepEqual(samfui(await editor.takeSent()), [], 'Enter in the name field does nothing');
  await closeDialog(editor, '#savePresetModalOk', 'savePresetModal');
  assert.deepEqual(samfui(await editor.takeSent()), [[102, -1, 'Mix <1> & Ω']]);
  assert.equal(await page.inputValue('#presetName'), 'Mix <1> & Ω');
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('a curve becomes 100 points at x = 2i/n - 1, drawn at most once per 42 ms tick', async () => {
  const editor = await openEditor(state, { clock: true });
  const { page } = editor;
  await page.evaluate(() => {
    window.redraws = 0;
    const update = document.transferChart.update.bind(document.transferChart);
    document.transferChart.update = (...args) => { window.redraws += 1; return update(...args); };
  });
  const curve = (k) => Array.from({ length: 100 }, (_, i) => k * Math.tanh(2 * i / 100 - 1));
  // The redraw timer starts with the controls, at kPageStart: ticks at 42, 84, 126 ms.
  await page.clock.runFor(50);
  await editor.call(...[1, 2, 3].map((k) => samfd(90, JSON.stringify(curve(k)))));
  await page.clock.runFor(30);
  assert.equal(await page.evaluate(() => window.redraws), 0);
  await page.clock.runFor(10);
  assert.equal(await page.evaluate(() => window.redraws), 1);
  await page.clock.runFor(200);
  assert.equal(await page.evaluate(() => window.redraws), 1);

  const points = await page.evaluate(() => document.transferChart.data.datasets[0].data);
  assert.equal(points.length, 100);
  assert.deepEqual(points.map((p) => p.x), Array.from({ length: 100 }, (_, i) => 2 * i / 100 - 1));
  assert.deepEqual(points.map((p) => p.y), curve(3));
  assert.equal(points.at(-1).x, 0.98);
  // Not a curve: ignored.
  await editor.call(samfd(90, '["a"]'), `SAMFD(90, 5, "${b64('{}')}")`, samfd(91, '[1]'));
  await page.clock.runFor(100);
  assert.equal(await page.evaluate(() => window.redraws), 1);
  await editor.close();
});

test('the resize handle asks for clamped sizes at the first ratio, at most once per 100 ms', async () => {
  const editor = await openEditor(state, { clock: true });
  const { page } = editor;
  await editor.takeSent();
  await page.mouse.move(1075, 715);
  await page.mouse.down();
  const steps = [
    // [ms since the set-up, pointer x, request or null]
    [101, 10, { x: 540, y: 360 }],
    [150, 700, null],
    [202, 700, { x: 700, y: 700 / 1.5 }],
    [303, 3000, { x: 2160, y: 1440 }],
    [350, 900, null],
  ];
  for (const [ms, x, request] of steps) {
    const now = await page.evaluate(() => Date.now());
    await page.clock.runFor(kPageStart + ms - now);
    await page.mouse.move(x, 400);
    const sent = samfui(await editor.takeSent());
    assert.deepEqual(sent, request ? [[-99, -1, JSON.stringify(request)]] : [], `${ms} ms, x ${x}`);
  }
  await page.clock.runFor(200);
  await page.mouse.up();
  await page.mouse.move(500, 400);
  assert.deepEqual(await editor.takeSent(), [], 'nothing on release or after it');
  await editor.close();
});

// Each opening starts at the size the editor last had; the limits stay those of the configured
// width that the plug-in information names, or every reopening would widen them further.
test('reopened larger, the resize handle keeps the limits of the configured width', async () => {
  const editor = await openEditor(state, { viewport: { width: 1620, height: 1080 }, clock: true });
  const { page } = editor;
  await editor.call(samfd(-2, JSON.stringify(kPlugInfo)));
  await editor.takeSent();
  await page.mouse.move(1615, 1075);
  await page.mouse.down();
  for (const [ms, x, request] of [[101, 5000, { x: 2160, y: 1440 }], [202, 10, { x: 540, y: 360 }]]) {
    const now = await page.evaluate(() => Date.now());
    await page.clock.runFor(kPageStart + ms - now);
    await page.mouse.move(x, 400);
    assert.deepEqual(samfui(await editor.takeSent()), [[-99, -1, JSON.stringify(request)]], `x ${x}`);
  }
  await page.mouse.up();
  await editor.close();
});

test('on a screen lower than 900 px the page asks for 800 x 600 once, on a taller one not', async () => {
  for (const [screen, expected] of [
    [{ width: 1280, height: 899 }, [[-99, -1, '{"x":800,"y":600}']]],
    [{ width: 1920, height: 1080 }, []],
  ]) {
    const editor = await openEditor(state, { screen, describe: false });
    const sent = await editor.takeSent();
    assert.deepEqual(samfui(sent), expected, `screen ${screen.height}`);
    // The wire form: keys in this order, the text as base64 of its UTF-8 bytes.
    for (const { text, ...message } of sent) {
      assert.deepEqual(Object.entries(message), [['msg', 'SAMFUI'], ['msgTag', -99], ['ctrlTag', -1], ['data', b64(text)]]);
    }
    await editor.close();
  }
});
