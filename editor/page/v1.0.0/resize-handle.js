// The resize handle's drag in the 1.0.0 page: the pointer is captured to the handle from press to
// release, and every movement it reports asks for a new size at once.
'use strict';

function dragResize(e) {
  SAMFUI(kMsgTagResize, kCtrlTagNone, JSON.stringify(resizeRequestAt(e.clientX)));
}

function createResizeHandle() {
  const handle = makeResizeHandleElement();
  handle.addEventListener('pointerdown', (e) => {
    handle.setPointerCapture(e.pointerId);
    handle.addEventListener('pointermove', dragResize);
  });
  handle.addEventListener('pointerup', (e) => {
    handle.removeEventListener('pointermove', dragResize);
    handle.releasePointerCapture(e.pointerId);
  });
  return handle;
}
