// Screenshots of the page at 1080 x 720 in the light and the dark theme, with values, meters and a
// curve, written to the artifacts folder for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { checkNumberBoxesAt, kArtifactsDir, kPlugInfo, openEditor, samfd, useBrowser } from './harness.mjs';

const state = useBrowser();

// A soft-knee clipper's curve between -0.8 and +0.9.
const curve = Array.from({ length: 100 }, (_, i) => {
  const x = (2 * i) / 100 - 1;
  return x >= 0 ? 0.9 * Math.tanh(x / 0.9) : 0.8 * Math.tanh(x / 0.8);
});

async function showState(editor, dark) {
  await editor.call(
    'SPVFD(6, 0.600000)', 'SPVFD(7, 0.400000)', 'SPVFD(3, 0.966667)', 'SPVFD(4, 0.966667)',
    'SPVFD(0, 0.100000)', 'SPVFD(1, 0.100000)', 'SPVFD(9, 1.000000)', 'SPVFD(11, 0.750000)',
    samfd(-2, JSON.stringify({ ...kPlugInfo, dark })),
    samfd(200, JSON.stringify(['Warm', 'Loud'])),
    samfd(90, JSON.stringify(curve)),
    'SCVFD(100, -6.300000)', 'SCVFD(101, -9.100000)', 'SCVFD(102, -4.000000)',
    'SCVFD(103, -7.500000)', 'SCVFD(104, 2.400000)',
  );
  // The meters repaint every 10 ms and the chart redraws on its 42 ms tick.
  await editor.page.waitForTimeout(120);
  await editor.page.evaluate(() => document.fonts.ready);
}

test('screenshots in the light and the dark theme', async () => {
  mkdirSync(kArtifactsDir, { recursive: true });
  for (const [name, dark] of [['light', 1], ['dark', 2]]) {
    const editor = await openEditor(state);
    await showState(editor, dark);
    assert.equal(await editor.page.evaluate(() => document.documentElement.getAttribute('data-bs-theme')), name);
    await editor.page.screenshot({ path: join(kArtifactsDir, `editor-${name}.png`) });
    const shown = editor.page.evaluate(() => new Promise((resolve) =>
      document.getElementById('aboutModal').addEventListener('shown.bs.modal', resolve, { once: true })));
    await editor.page.click('.plug-logo');
    await shown;
    await editor.page.screenshot({ path: join(kArtifactsDir, `about-${name}.png`) });
    assert.deepEqual(editor.errors, []);
    await editor.close();
  }
});

// The smallest window the page asks for, and the smallest the plug-in allows.
test('every value of every fader shows whole in its number box, at the default size and the smallest', async () => {
  await checkNumberBoxesAt(state, [{ width: 1080, height: 720 }, { width: 540, height: 360 }, { width: 360, height: 240 }],
    'number-boxes');
});
