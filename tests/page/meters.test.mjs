// Segment meters on Playwright's clock: instant rise, 1 dB per 100 ms fall, 3 s peak hold, and the
// gain-reduction meter lit from its top. The meters are created at kPageStart.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  litSegments as lit, openEditor, runClockTo as at, segmentRange as range, useBrowser,
} from './harness.mjs';

const state = useBrowser();


test('a level meter rises at once, falls 1 dB per 100 ms and holds its peak until the 3 s tick', async () => {
  const editor = await openEditor(state, { clock: true });
  await at(editor, 5, 'SCVFD(100, -60.000000)');
  await at(editor, 15);
  assert.deepEqual(await lit(editor, 'l-meter-in'), [], 'silence stays dark');

  await at(editor, 25, 'SCVFD(100, -20.400000)');
  await at(editor, 35);
  assert.deepEqual(await lit(editor, 'l-meter-in'), range(-21, -42));
  assert.deepEqual(await lit(editor, 'r-meter-in'), [], 'other tags leave the meter alone');
  // Lower levels do not pull the meter down; it falls on its own clock.
  await at(editor, 40, 'SCVFD(100, -30.000000)');
  const cases = [
    [115, [-21, ...range(-22, -42)]],
    [1015, [-21, ...range(-31, -42)]],
    [2995, [-21]],
    [3015, []],
  ];
  for (const [ms, expected] of cases) {
    await at(editor, ms);
    assert.deepEqual(await lit(editor, 'l-meter-in'), expected, `${ms} ms`);
  }
  // Above the top: full scale.
  await at(editor, 3020, 'SCVFD(102, 3.000000)');
  await at(editor, 3035);
  assert.deepEqual(await lit(editor, 'l-meter-out'), range(0, -42));
  await editor.close();
});

test('the gain-reduction meter lights from the top and rests on its top segment', async () => {
  const editor = await openEditor(state, { clock: true });
  await at(editor, 15);
  assert.deepEqual(await lit(editor, 'gr-meter'), [], 'dark before its first value');
  await at(editor, 20, 'SCVFD(104, 4.700000)');
  await at(editor, 35);
  assert.deepEqual(await lit(editor, 'gr-meter'), [0, 1, 2, 3, 4]);
  // Fallen to 0 with the peak 4 still held; after the 3 s tick only the top segment.
  await at(editor, 1015);
  assert.deepEqual(await lit(editor, 'gr-meter'), [0, 4]);
  await at(editor, 3015);
  assert.deepEqual(await lit(editor, 'gr-meter'), [0]);
  await editor.close();
});
