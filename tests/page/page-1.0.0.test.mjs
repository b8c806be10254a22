// The 1.0.0 page of the AAX library, on Playwright's clock where time matters: meters that light
// their bottom segment with every value and fall below their range without peak hold, a resize
// request for every pointer movement, and fader drags on the captured pointer. The meters are
// created at kPageStart.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  checkNumberBoxesAt, kEditor100HtmlPath, kPlugInfo, litSegments as lit, openEditor, runClockTo as at, samfd,
  segmentRange as range, spvfui, useBrowser,
} from './harness.mjs';

const state = useBrowser(kEditor100HtmlPath);

const samfui = (sent) => sent.filter((m) => m.msg === 'SAMFUI').map((m) => [m.msgTag, m.text]);

// [ms since the meters' creation, script call or null, lit segments of `meter` then or null]. A
// fall step lands between the repaints at the same time, so it shows from the next repaint on.
async function play(editor, meter, steps) {
  for (const [ms, call, expected] of steps) {
    await at(editor, ms, ...(call ? [call] : []));
    if (expected) assert.deepEqual(await lit(editor, meter), expected, `${ms} ms`);
  }
}

test('in silence a level meter lights its bottom segment with each value until the next fall step', async () => {
  const editor = await openEditor(state, { clock: true });
  await play(editor, 'l-meter-in', [
    [5, 'SCVFD(100, -60.000000)', null],
    [15, null, [-42]],
    [95, null, [-42]],
    [115, null, []],
    [150, 'SCVFD(100, -60.000000)', null],
    [165, null, [-42]],
    [215, null, []],
  ]);
  await editor.close();
});

test('-20.4 dB lights -21 to -42, which go out one per 100 ms with no peak left lit', async () => {
  const editor = await openEditor(state, { clock: true });
  await play(editor, 'l-meter-in', [
    [5, 'SCVFD(100, -20.400000)', null],
    [15, null, range(-21, -42)],
    [115, null, range(-22, -42)],
    [1015, null, range(-31, -42)],
    [2115, null, [-42]],
    [2215, null, []],
    [3015, null, []],
  ]);
  await editor.close();
});

test('with no gain reduction the top segment is lit after each value and dark after each fall step', async () => {
  const editor = await openEditor(state, { clock: true });
  await play(editor, 'gr-meter', [
    [15, null, []],
    [20, 'SCVFD(104, 0.000000)', null],
    [35, null, [0]],
    [70, 'SCVFD(104, 0.000000)', null],
    [95, null, [0]],
    [115, null, []],
    [120, 'SCVFD(104, 0.000000)', null],
    [135, null, [0]],
    [215, null, []],
    // A reduction falls to 0 and then goes dark too.
    [220, 'SCVFD(104, 2.500000)', null],
    [235, null, [0, 1, 2]],
    [415, null, [0]],
    [515, null, []],
  ]);
  await editor.close();
});

test('the resize handle asks for a clamped size at every pointer movement, however close together', async () => {
  const editor = await openEditor(state, { clock: true });
  const { page } = editor;
  await editor.takeSent();
  await page.mouse.move(1075, 715);
  await page.mouse.down();
  for (const [x, request] of [[10, { x: 540, y: 360 }], [700, { x: 700, y: 700 / 1.5 }], [701, { x: 701, y: 701 / 1.5 }],
    [3000, { x: 2160, y: 1440 }]]) {
    await page.mouse.move(x, 400);
    assert.deepEqual(samfui(await editor.takeSent()), [[-99, JSON.stringify(request)]], `x ${x}`);
  }
  assert.equal(await page.evaluate(() => document.resizeTs), undefined, 'no time of the last request');
  await page.mouse.up();
  await page.mouse.move(500, 400);
  assert.deepEqual(await editor.takeSent(), [], 'nothing on release or after it');
  await editor.close();
});

// Reopened at a larger size, the editor keeps the limits of its configured width (this build's
// editor limits), not twice the size it opened at.
test('reopened larger, the resize handle keeps the limits of the configured width', async () => {
  const editor = await openEditor(state, { viewport: { width: 1620, height: 1080 } });
  const { page } = editor;
  await editor.call(samfd(-2, JSON.stringify({ ...kPlugInfo, version: '1.0.0' })));
  await editor.takeSent();
  await page.mouse.move(1615, 1075);
  await page.mouse.down();
  for (const [x, request] of [[5000, { x: 2160, y: 1440 }], [10, { x: 540, y: 360 }]]) {
    await page.mouse.move(x, 400);
    assert.deepEqual(samfui(await editor.takeSent()), [[-99, JSON.stringify(request)]], `x ${x}`);
  }
  await page.mouse.up();
  await editor.close();
});

test('every value of every fader shows whole in its number box, at the default size and the smallest', async () => {
  await checkNumberBoxesAt(state, [{ width: 1080, height: 720 }, { width: 540, height: 360 }], 'number-boxes-1.0.0');
});

test('a fader drag runs on the pointer captured to the fader, and a release anywhere ends it', async () => {
  const editor = await openEditor(state);
  const { page } = editor;
  await editor.call('SPVFD(6, 0.000000)');
  await editor.takeSent();
  const captured = () => page.evaluate(() => document.getElementById('input').hasPointerCapture(1));
  const handle = await page.locator('#input .cursor').boundingBox();
  const height = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('input')).height));
  const x = handle.x + handle.width / 2;
  const y = handle.y + handle.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  assert.equal(await captured(), true);
  // Far to the side of the fader, up by its whole height: the whole range.
  await page.mouse.move(x + 400, y - height, { steps: 12 });
  await page.mouse.up();
  assert.equal(await captured(), false);
  const all = await editor.takeSent();
  // One gesture: a begin, the values, an end.
  assert.deepEqual([all[0], all.at(-1)], [{ msg: 'BPCFUI', paramIdx: 6 }, { msg: 'EPCFUI', paramIdx: 6 }]);
  const sent = spvfui(all);
  assert.equal(sent.length, all.length - 2);
  assert.ok(sent.length >= 10, `${sent.length} messages`);
  assert.ok(sent.every((m, i) => m.paramIdx === 6 && (i === 0 || m.value > sent[i - 1].value)));
  assert.ok(Math.abs(sent.at(-1).value - 1) < 0.005, `ends at ${sent.at(-1).value}`);
  await page.mouse.move(x + 400, y);
  assert.deepEqual(spvfui(await editor.takeSent()), [], 'released: the pointer moves nothing');

  // A capture lost before the release (the pointer cancelled) ends the drag and its gesture.
  await editor.call('SPVFD(6, 0.000000)');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x, y - height / 4, { steps: 3 });
  await page.evaluate(() => document.getElementById('input').releasePointerCapture(1));
  await page.mouse.move(x, y - height / 2, { steps: 3 });
  await page.mouse.up();
  const lost = await editor.takeSent();
  assert.deepEqual(lost.map((m) => m.msg).filter((m, i, all) => m !== 'SPVFUI' || all[i - 1] !== 'SPVFUI'),
    ['BPCFUI', 'SPVFUI', 'EPCFUI']);

  // Any other button starts no drag.
  await page.mouse.move(x, y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(x, y - height / 2, { steps: 4 });
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(spvfui(await editor.takeSent()), []);
  await editor.close();
});
