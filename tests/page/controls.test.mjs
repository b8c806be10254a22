// Faders, number boxes, switches, the selector and double-click, as a user drives them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openEditor, spvfui, useBrowser } from './harness.mjs';

const state = useBrowser();
const near = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) < 0.005, `${what}: ${actual} is not ${expected}`);

// Drags fader `id` from its handle by `fraction` of its rendered height (positive: upward).
async function dragFader(editor, id, fraction, steps = 12) {
  const { page } = editor;
  const handle = await page.locator(`#${id} .cursor`).boundingBox();
  const height = await page.evaluate((faderId) => parseFloat(getComputedStyle(document.getElementById(faderId)).height), id);
  const x = handle.x + handle.width / 2;
  const y = handle.y + handle.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y - fraction * height, { steps });
  await page.mouse.up();
}

test('a fader drag sends a series of values: full height spans the range, Shift a quarter', async () => {
  const editor = await openEditor(state);
  const cases = [
    { shift: false, fraction: 1, to: 1 },
    { shift: false, fraction: 0.5, to: 0.5 },
    { shift: true, fraction: 1, to: 0.25 },
    // Shift released again: normal gearing.
    { shift: false, fraction: 0.25, to: 0.25 },
  ];
  for (const { shift, fraction, to } of cases) {
    await editor.call('SPVFD(6, 0.000000)');
    await editor.takeSent();
    if (shift) await editor.page.keyboard.down('Shift');
    await dragFader(editor, 'input', fraction);
    if (shift) await editor.page.keyboard.up('Shift');
    const sent = spvfui(await editor.takeSent());
    const what = `drag ${fraction}${shift ? ' with Shift' : ''}`;
    assert.ok(sent.length >= 10, `${what}: ${sent.length} messages`);
    assert.ok(sent.every((m) => m.paramIdx === 6), what);
    assert.ok(sent.every((m, i) => i === 0 || m.value > sent[i - 1].value), `${what}: rising`);
    near(sent.at(-1).value, to, what);
    near(await editor.value(6), to, what);
  }
  // The handle follows: at 1 it sits at the top of the fader.
  await editor.call('SPVFD(6, 1.000000)');
  const [fader, handle] = await Promise.all(['#input', '#input .cursor'].map((s) => editor.page.locator(s).boundingBox()));
  assert.ok(Math.abs(handle.y - fader.y) <= 1, `handle top ${handle.y}, fader top ${fader.y}`);
  assert.equal(await editor.box('input-val'), '15');
  await editor.close();
});

// The page's messages as the host will see its edits: a run of values of one parameter is one
// "values i" entry, a begin or an end "BPCFUI i" or "EPCFUI i".
function gestures(sent) {
  const shape = [];
  for (const m of sent) {
    const entry = m.msg === 'SPVFUI' ? `values ${m.paramIdx}` : `${m.msg} ${m.paramIdx}`;
    if (entry !== shape.at(-1) || m.msg !== 'SPVFUI') shape.push(entry);
  }
  return shape;
}

test('a drag or a typed value is one gesture; a switch or the selector sends its value alone', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await editor.takeSent();
  await dragFader(editor, 'input', 0.5);
  assert.deepEqual(gestures(await editor.takeSent()), ['BPCFUI 6', 'values 6', 'EPCFUI 6'], 'drag');
  await page.click('#ceilingtop-val');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('-3.14');
  await page.keyboard.press('Enter');
  const typed = await editor.takeSent();
  assert.deepEqual(gestures(typed), ['BPCFUI 3', 'values 3', 'EPCFUI 3'], 'typed');
  assert.equal(spvfui(typed).length, 2, 'the typed value, then the one shown at the step');
  await editor.call('SPVFD(7, 0.900000)');
  await page.click('#bypass');
  await page.selectOption('#oversampling', '0');
  await page.dblclick('#output', { position: { x: 2, y: 2 } });
  const single = gestures(await editor.takeSent()).filter((entry) => entry.startsWith('values'));
  assert.deepEqual(single, ['values 10', 'values 11', 'values 7']);
  await editor.close();
});

test('a drag the page loses ends its gesture: the window loses focus, the release goes unseen, the page goes', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  const lose = [
    () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
    () => page.evaluate(() => document.dispatchEvent(new MouseEvent('mousemove', { buttons: 0, clientY: 100 }))),
    () => page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide'))),
  ];
  for (const [i, loseIt] of lose.entries()) {
    await editor.call('SPVFD(6, 0.500000)');
    await editor.takeSent();
    const handle = await page.locator('#input .cursor').boundingBox();
    const x = handle.x + handle.width / 2;
    const y = handle.y + handle.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 30, { steps: 3 });
    await loseIt();
    await page.mouse.move(x, y - 60, { steps: 3 });
    await page.mouse.up();
    assert.deepEqual(gestures(await editor.takeSent()), ['BPCFUI 6', 'values 6', 'EPCFUI 6'], `way ${i}`);
    assert.equal(await page.evaluate(() => GetControlByParamId(6)[0].isCaptured()), false, `way ${i}`);
  }
  await editor.close();
});

test('while a fader is held, values for its parameter are ignored and others still arrive', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  const handle = await page.locator('#input .cursor').boundingBox();
  await page.mouse.move(handle.x + 5, handle.y + 5);
  await page.mouse.down();
  await editor.call('SPVFD(6, 0.900000)', 'SPVFD(7, 0.300000)');
  assert.equal(await editor.value(6), 0.5);
  assert.equal(await editor.value(7), 0.3);
  assert.equal(await editor.box('output-val'), '-6');
  await page.mouse.up();
  await editor.call('SPVFD(6, 0.900000)');
  assert.equal(await editor.value(6), 0.9);
  assert.deepEqual(spvfui(await editor.takeSent()), []);
  await editor.close();
});

const dB = (value) => (value + 15) / 30; // "In": -15..15 dB

test('number box: Enter and leaving commit the text, clamped and shown at the step', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  const cases = [
    { text: '100', leave: 'Enter', sent: [1], shown: '15' },
    { text: '', leave: 'click', sent: [dB(0)], shown: '0' },
    // Enter commits 3.14, shows 3.1, then losing the focus commits the 3.1 it shows.
    { text: '3.14', leave: 'Enter', sent: [dB(3.14), dB(3.1)], shown: '3.1' },
    { text: '3.14', leave: 'click', sent: [dB(3.14)], shown: '3.1' },
    { text: 'x', leave: 'click', sent: [dB(0)], shown: '0' },
    // Shown at the step, halves upward.
    { text: '0.25', leave: 'click', sent: [dB(0.25)], shown: '0.3' },
    { text: '-0.25', leave: 'click', sent: [dB(-0.25)], shown: '-0.2' },
  ];
  for (const { text, leave, sent, shown } of cases) {
    await editor.call('SPVFD(6, 0.900000)');
    await editor.takeSent();
    await page.click('#input-val');
    assert.equal(await page.evaluate(() => {
      const box = document.getElementById('input-val');
      return box.value.length > 0 && document.getSelection().toString() === box.value;
    }), true, 'a click selects the whole text');
    await page.keyboard.press('Backspace');
    if (text) await page.keyboard.type(text);
    if (leave === 'Enter') await page.keyboard.press('Enter');
    else await page.click('h3:has-text("Transfer")');
    const values = spvfui(await editor.takeSent()).map((m) => m.value);
    assert.equal(values.length, sent.length, `"${text}" + ${leave}: ${values}`);
    values.forEach((v, i) => near(v, sent[i], `"${text}" + ${leave}`));
    assert.equal(await editor.box('input-val'), shown);
  }
  await editor.close();
});

test('switches toggle by a click on them or their label; the "Link" labels do nothing', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await editor.takeSent();
  const cases = [
    ['#bypass', 10, 1, true],
    ['label[for="bypass"]', 10, 0, false],
    ['label[for="link-io"]', 8, 0, false],
    ['label[for="delta"]', 9, 1, true],
  ];
  for (const [target, paramIdx, value, checked] of cases) {
    await page.click(target);
    assert.deepEqual(spvfui(await editor.takeSent()).map((m) => [m.paramIdx, m.value]), [[paramIdx, value]], target);
    const [isChecked, focus] = await page.evaluate((i) =>
      [GetControlByParamId(i)[0]._domElement.checked, document.activeElement === document.body], paramIdx);
    assert.deepEqual([isChecked, focus], [checked, true], target);
  }
  await page.click('#link-ceiling >> xpath=../../label');
  assert.deepEqual(await editor.takeSent(), []);
  assert.equal(await page.isChecked('#link-ceiling'), true);
  await editor.close();
});

test('the oversampling selector sends the picked mode normalised and shows plug-in values', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await editor.call('SPVFD(11, 0.000000)', 'SPVFD(11, 1.000000)');
  assert.equal(await page.inputValue('#oversampling'), '4');
  await editor.takeSent();
  for (const [option, value] of [['0', 0], ['2', 0.5], ['3', 0.75]]) {
    await page.selectOption('#oversampling', option);
    const sent = spvfui(await editor.takeSent());
    assert.deepEqual(sent.map((m) => Object.entries(m)), [[['msg', 'SPVFUI'], ['paramIdx', 11], ['value', value]]]);
    assert.equal(await editor.value(11), value);
  }
  await editor.close();
});

test('double-click returns a control to its default, sending only when it moves', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await editor.call('SPVFD(6, 0.900000)', 'SPVFD(3, 0.200000)');
  await editor.takeSent();
  const cases = [
    ['#input', 6, [0.5]],
    ['#input', 6, []],
    ['#ceilingtop', 3, [1]],
  ];
  for (const [target, paramIdx, sent] of cases) {
    await page.dblclick(target, { position: { x: 2, y: 2 } });
    const values = spvfui(await editor.takeSent()).filter((m) => m.paramIdx === paramIdx).map((m) => m.value);
    assert.deepEqual(values, sent, target);
  }
  assert.equal(await editor.box('ceilingtop-val'), '0');
  await editor.close();
});
