// The resize handle's drag: while the handle holds the pointer, movements anywhere in the document
// ask for a new size, at most once per 100 ms.
'use strict';

const kResizeSpacingMs = 100;

function dragResize(e) {
  const now = Date.now();
  if (now - document.resizeTs <= kResizeSpacingMs) return;
  document.resizeTs = now;
  SAMFUI(kMsgTagResize, kCtrlTagNone, JSON.stringify(resizeRequestAt(e.clientX)));
}

function createResizeHandle() {
  const handle = makeResizeHandleElement();
  handle.addEventListener('pointerdown', (e) => {
    handle.setPointerCapture(e.pointerId);
    document.addEventListener('pointermove', dragResize);
  });
  handle.addEventListener('pointerup', (e) => {
    document.removeEventListener('pointermove', dragResize);
    handle.releasePointerCapture(e.pointerId);
  });
  document.resizeTs = Date.now();
  return handle;
}
