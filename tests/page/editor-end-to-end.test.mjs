// The effect and its editor page end to end: the effect runs in qt_page_editor_driver with its editor
// in a process web view, the page in Chromium here; the effect's side is read through the driver,
// the page's through its Playwright page. The page's clock stands still unless a test moves it; the
// plug-in's 50 ms ticks run in real time.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { EditorRig, eventually, logScripts, payload, scriptCall, snapshot } from './editor-driver.mjs';
import { kDefaults, kPageStart, kPlugInfo, paramDescription } from './harness.mjs';

const kChartRedrawMs = 42;
const kMeterRepaintMs = 10;
const kTestTimeout = { timeout: 180_000 };

let browser;
// Rigs not yet stopped: a test that timed out leaves its rig here.
const rigs = new Set();
before(async () => {
  browser = await launchChromium();
});
after(async () => {
  await Promise.all([...rigs].map((rig) => rig.stop()));
  await browser?.close();
});

async function setUp(end) {
  logScripts(end);
  await end.page.clock.install({ time: kPageStart - 1000 });
  await end.page.clock.pauseAt(kPageStart);
}

// Runs body(rig) with a fresh driver and per-user folder, ended whatever happens.
async function withRig(body) {
  const rig = await EditorRig.start(browser, setUp);
  rigs.add(rig);
  try {
    await body(rig);
  } finally {
    rigs.delete(rig);
    await rig.stop();
  }
}

const callName = (script) => script.match(/^(\w+)\((-?\d+)/).slice(1).join(' ');
const theme = (page) => page.evaluate(() => document.documentElement.getAttribute('data-bs-theme'));
const pageValue = (page, paramIdx) => page.evaluate((i) => GetControlByParamId(i)[0]._value, paramIdx);
const presetNames = (page) => page.evaluate(() => Array.from(document.getElementById('presets').options, (o) => o.textContent));
const near = (actual, expected, what, tolerance = 1e-9) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

// The highest pixel row of the chart canvas in the curve's colour; -1 when the curve is not drawn.
function curveTop(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('transfer-chart');
    const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] > 230 && Math.abs(data[i + 1] - 67) < 25 && Math.abs(data[i + 2] - 205) < 25) {
        return Math.floor(i / 4 / width);
      }
    }
    return -1;
  });
}

// Clicks `control` and resolves once Bootstrap has shown or hidden (`event`) the dialog.
async function clickDialog(page, control, dialogId, event) {
  const done = page.evaluate(([id, type]) => new Promise((resolve) =>
    document.getElementById(id).addEventListener(type, resolve, { once: true })), [dialogId, event]);
  await page.click(control);
  await done;
}

const openDialog = (page, opener, dialogId) => clickDialog(page, opener, dialogId, 'shown.bs.modal');

// Types a value into a fader's number box and commits it with Enter.
async function typeValue(page, boxId, text) {
  await page.click(`#${boxId}`);
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// Everything the opening sends, checked on the page: each call's payload and what the page made of it.
async function checkOpening(end, userPresets) {
  const { page } = end;
  const opening = end.scripts.filter((s) => !/^SCVFD\(|^SAMFD\(90,/.test(s));
  assert.deepEqual(opening.map(callName), [
    ...kDefaults.map((_, i) => `SCMFD ${i}`), ...kDefaults.map((_, i) => `SPVFD ${i}`), 'SAMFD -2', 'SAMFD 200',
  ]);
  opening.slice(0, 12).forEach((script, i) => assert.equal(payload(script), paramDescription(i)));
  opening.slice(12, 24).forEach((script, i) => assert.equal(script, `SPVFD(${i}, ${kDefaults[i].toFixed(6)})`));
  const info = JSON.parse(payload(opening[24]));
  assert.deepEqual(info, { ...kPlugInfo, buildDate: info.buildDate });
  assert.deepEqual(JSON.parse(payload(opening[25])), userPresets);

  const names = await page.evaluate(() => Array.from({ length: 12 }, (_, i) => GetControlByParamId(i)[0]._paramData.name));
  assert.deepEqual(names, kDefaults.map((_, i) => JSON.parse(paramDescription(i)).name));
  for (const [i, value] of kDefaults.entries()) near(await pageValue(page, i), value, `page value ${i}`, 1e-6);
  assert.equal(await page.inputValue('#oversampling'), '4');
  const about = await page.evaluate(() => Array.from(document.querySelector('#aboutModal .modal-body p').childNodes,
    (node) => (node.nodeName === 'BR' ? '\n' : node.textContent)).join(''));
  assert.equal(about, `Version 1.0.1\nCopyright 2024 Quorva\nBuilt on ${info.buildDate}`);
  assert.equal(await theme(page), 'light', 'dark 0 follows the light system scheme');
  assert.deepEqual(await presetNames(page), ['Factory Presets', 'Empty', 'User Presets', ...userPresets]);

  // The first tick after the opening sends the curve; the chart draws it at its next redraw.
  const curve = JSON.parse(payload(await scriptCall(end, 'SAMFD', 90, end.scripts.indexOf(opening[25]))));
  assert.equal(curve.length, 100);
  assert.equal(await curveTop(page), -1, 'not drawn before the redraw tick');
  await page.clock.runFor(kChartRedrawMs);
  assert.ok(await curveTop(page) >= 0, 'drawn at the redraw tick');
  assert.deepEqual(await page.evaluate(() => document.transferChart.data.datasets[0].data.map((p) => p.y)), curve);
  assert.deepEqual([end.errors, end.refused], [[], []]);
}

test('opening sends descriptions, values, information, presets, then the curve; reopening does it again', kTestTimeout, async () => {
  await withRig(async (rig) => {
    for (let opening = 0; opening < 2; opening++) {
      const end = await rig.open();
      await checkOpening(end, []);
      await rig.command('close');
      await end.closed;
    }
  });
});

test('dragging + Ceiling with Link ceiling on moves - Ceiling in the effect and the page; the chart redraws', kTestTimeout, async () => {
  await withRig(async (rig) => {
    const end = await rig.open();
    const { page } = end;
    await page.clock.runFor(kChartRedrawMs);
    const topBefore = await curveTop(page);
    await rig.command('host');

    const handle = await page.locator('#ceilingtop .cursor').boundingBox();
    const height = (await page.locator('#ceilingtop').boundingBox()).height;
    const x = handle.x + handle.width / 2;
    const y = handle.y + handle.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y + 0.2 * height, { steps: 10 });
    await page.mouse.up();

    // The effect follows the page's last value, and the follower the leader.
    const top = await pageValue(page, 3);
    assert.ok(top < 0.9, `+ Ceiling dragged down to ${top}`);
    const values = await eventually(async () => {
      const v = await rig.values();
      near(v[3], -30 + 30 * top, '+ Ceiling in the effect');
      return v;
    });
    assert.equal(values[4], values[3]);
    const { paramChanges } = await rig.command('host');
    const last = (i) => paramChanges.filter(([idx]) => idx === i).at(-1)?.[1];
    assert.equal(last(3), top);
    near(last(4), last(3), 'the host told of - Ceiling');

    // The page shows the follower where the leader is, as the effect holds it.
    await eventually(async () => near(await pageValue(page, 4), await pageValue(page, 3), '- Ceiling on the page', 1e-6));
    assert.equal(await page.inputValue('#ceilingbottom-val'), await page.inputValue('#ceilingtop-val'));
    near(Number(await page.inputValue('#ceilingbottom-val')), values[4], '- Ceiling shown', 0.05);
    const [topStyle, bottomStyle] = await Promise.all(['#ceilingtop', '#ceilingbottom']
      .map((id) => page.locator(`${id} .cursor`).evaluate((el) => el.style.transform)));
    assert.equal(bottomStyle, topStyle);

    // The new curve levels off at the new ceilings (rising a thousandth as fast above them) and is
    // drawn lower.
    const ceiling = 10 ** (values[3] / 20);
    await eventually(async () => {
      const ys = await page.evaluate(() => document.transferChart.data.datasets[0].data.map((p) => p.y));
      near(Math.max(...ys), ceiling, 'curve top', 1e-3);
      near(Math.min(...ys), -ceiling, 'curve bottom', 1e-3);
    });
    assert.equal(await curveTop(page), topBefore, 'nothing drawn before the redraw tick');
    await page.clock.runFor(kChartRedrawMs);
    assert.ok(await curveTop(page) > topBefore, 'the curve drawn lower');
    assert.deepEqual([end.errors, end.refused], [[], []]);
  });
});

const kMeters = ['l-meter-in', 'r-meter-in', 'l-meter-out', 'r-meter-out', 'gr-meter'];

// The whole-decibel level each meter holds, and the segments it shows lit.
const meterLevels = (page) => page.evaluate(() => [100, 101, 102, 103, 104].map((tag) => GetControlByMessageId(tag)[0]._value));
const lit = (page, id) => page.evaluate((meterId) =>
  Array.from(document.querySelectorAll(`#${meterId} p.meter-on`), (p) => Number(p.dataset.value)), id);
const range = (from, to) => Array.from({ length: Math.abs(to - from) + 1 }, (_, i) => from + Math.sign(to - from) * i);

test('the meters show the levels of a signal the effect processes while the page is open', kTestTimeout, async () => {
  await withRig(async (rig) => {
    const end = await rig.open();
    const { page } = end;
    // Left amplitude in dB (the right is 6 dB lower), and the levels in dB the meters then show,
    // each within 1 dB (whole segments; the oversampling filters ring around a clipped peak).
    // Unclipped, the output is the input; above full scale the input meters stand at their top,
    // the output at the 0 dB ceiling, and the gain reduction is the left channel's excess.
    const cases = [
      [-6.5, [-6.5, -12.5, -6.5, -12.5, 0]],
      [6.5, [0, 0, 0, 0, 6.5]],
    ];
    // The page's clock stands, so the meters hold the highest level they were sent.
    for (const [amplitudeDb, expected] of cases) {
      await rig.command(`signal ${10 ** (amplitudeDb / 20)} 0.5`);
      const levels = await eventually(async () => {
        const held = await meterLevels(page);
        held.forEach((level, i) => near(level, expected[i], `${kMeters[i]} at ${amplitudeDb} dB`, 1));
        return held;
      });
      await page.clock.runFor(kMeterRepaintMs);
      for (const [i, id] of kMeters.entries()) {
        assert.deepEqual(await lit(page, id), id === 'gr-meter' ? range(0, levels[i]) : range(levels[i], -42), id);
      }
    }
    assert.deepEqual([end.errors, end.refused], [[], []]);
  });
});

// Saves the current values under `name` through the Save dialog; resolves once the page has the
// list the plug-in sends back after every save.
async function savePreset(end, name) {
  const { page } = end;
  const from = end.scripts.length;
  await openDialog(page, '#savePreset', 'savePresetModal');
  await page.fill('#presetName', name);
  assert.equal(await page.inputValue('#presetName'), name);
  await clickDialog(page, '#savePresetModalOk', 'savePresetModal', 'hidden.bs.modal');
  await scriptCall(end, 'SAMFD', 200, from);
}

test('a preset under a Greek and Chinese name is listed and restores its values; hostile names write nothing', kTestTimeout, async () => {
  await withRig(async (rig) => {
    const end = await rig.open();
    const { page } = end;
    const name = 'Ωμέγα 预设';
    const setInput = async (text, dB) => {
      await typeValue(page, 'input-val', text);
      return eventually(async () => {
        const values = await rig.values();
        assert.equal(values[6], dB);
        return values;
      });
    };
    const saved = await setInput('4.5', 4.5);
    await savePreset(end, name);
    const listed = ['Factory Presets', 'Empty', 'User Presets', name];
    assert.deepEqual(await presetNames(page), listed);

    await setInput('-3', -3);
    await openDialog(page, '#loadPreset', 'loadPresetModal');
    await page.selectOption('#presets', name);
    // Restored with Link I/O on, Output is rebuilt from the input gain, a few ulps from -4.5.
    await eventually(async () => (await rig.values()).forEach((v, i) => near(v, saved[i], `value ${i}`)));
    await eventually(async () => assert.deepEqual(
      [await page.inputValue('#input-val'), await page.inputValue('#output-val')], ['4.5', '-4.5']));

    // Nothing is written for a name that leaves the folder, holds a separator or a control
    // character, or is no name at all: not in the data home, not beside it.
    const before = snapshot(rig.root);
    assert.deepEqual(Object.keys(before).sort(), ['data', 'data/QuorvaTrelix', `data/QuorvaTrelix/${name}.fxp`]);
    for (const hostile of ['../x', '../../x', 'a/b', '', '..', 'bell\u0007name']) {
      await savePreset(end, hostile);
      assert.deepEqual(snapshot(rig.root), before, JSON.stringify(hostile));
      assert.deepEqual(await presetNames(page), listed, JSON.stringify(hostile));
    }
    assert.deepEqual([end.errors, end.refused], [[], []]);
  });
});

test('choosing Dark writes {"dark":2}, and a new instance opens dark', kTestTimeout, async () => {
  await withRig(async (rig) => {
    const end = await rig.open();
    assert.equal(await theme(end.page), 'light');
    await openDialog(end.page, '.plug-logo', 'aboutModal');
    assert.equal(await end.page.inputValue('#dark'), '0');
    await end.page.selectOption('#dark', '2');
    assert.equal(await theme(end.page), 'dark');
    const preferences = join(rig.dataHome, 'QuorvaTrelix', 'preferences.json');
    await eventually(() => assert.equal(readFileSync(preferences, 'utf8'), '{"dark":2}'));

    // The old instance's editor closes with it.
    await rig.command('recreate');
    await end.closed;
    const next = await rig.open();
    assert.equal(await theme(next.page), 'dark');
    await openDialog(next.page, '.plug-logo', 'aboutModal');
    assert.equal(await next.page.inputValue('#dark'), '2');
    assert.deepEqual([end.errors, next.errors], [[], []]);
  });
});

test('the resize handle\'s requests reach the editor view and the host as integer sizes, clamped by the page', kTestTimeout, async () => {
  await withRig(async (rig) => {
    const end = await rig.open();
    const { page } = end;
    // Started at 1080 x 720 on a screen lower than 900 pixels, the page asked for 800 x 600.
    assert.deepEqual((await rig.command('host')).editorRequests, ['size 800 x 600']);
    assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [800, 600]);

    const handle = await page.evaluate(() => {
      const { x, y, width, height } = resizeCtrl.getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2 };
    });
    await page.mouse.move(handle.x, handle.y);
    await page.mouse.down();
    // [pointer x, size]: a width within half and twice the first one at its 3:2 ratio; the page
    // asks at most once per 100 ms of its clock.
    const steps = [[10, [540, 360]], [700, [700, 466]], [3000, [2160, 1440]]];
    for (const [x, [width, height]] of steps) {
      const resized = end.nextCommand('resize');
      await page.clock.runFor(101);
      await page.mouse.move(x, handle.y);
      assert.deepEqual(await resized, { op: 'resize', width, height });
      assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [width, height]);
      assert.deepEqual((await rig.command('host')).editorRequests, [`size ${width} x ${height}`]);
    }
    await page.mouse.up();
    assert.deepEqual([end.errors, end.refused], [[], []]);
  });
});
