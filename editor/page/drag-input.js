// Mouse input of a draggable control: a press with exactly the primary button on the element starts
// a drag; while it lasts, movements with that button anywhere in the document move the value and a
// release anywhere ends it, as does a movement without the primary button (the release happened
// where the page could not see it).
'use strict';

function listenForDragPointer(control, el) {
  el.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) control._startDrag(e.clientY);
  });
  document.addEventListener('mousemove', (e) => {
    if (!control._captured) return;
    if ((e.buttons & 1) === 0) {
      control._endDrag();
      return;
    }
    if (e.buttons !== 1) return;
    e.preventDefault();
    control._dragTo(e.clientY);
  });
  document.addEventListener('mouseup', () => control._endDrag());
}
