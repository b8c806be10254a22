// Pointer input of a draggable control in the 1.0.0 page: a press with exactly the primary button
// captures the pointer to the element and starts a drag; the element then gets every movement and
// the release, wherever the pointer is, and the release frees the pointer again. A capture lost
// any other way (the pointer cancelled, the element gone) ends the drag too.
'use strict';

function listenForDragPointer(control, el) {
  el.addEventListener('pointerdown', (e) => {
    if (e.buttons !== 1) return;
    el.setPointerCapture(e.pointerId);
    control._startDrag(e.clientY);
  });
  el.addEventListener('pointermove', (e) => {
    if (!control._captured || e.buttons !== 1) return;
    e.preventDefault();
    control._dragTo(e.clientY);
  });
  el.addEventListener('pointerup', (e) => {
    if (el.hasPointerCapture(e.pointerId)) el.releasePointerCapture(e.pointerId);
    control._endDrag();
  });
  el.addEventListener('pointercancel', () => control._endDrag());
  el.addEventListener('lostpointercapture', () => control._endDrag());
}
