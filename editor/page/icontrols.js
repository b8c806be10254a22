// icontrols: the control library of the editor page. Parameter controls hold their parameter's
// value normalised to 0..1, show it in the parameter's own units and send every change of their
// own to the plug-in. A drag or a number-box edit is one gesture: its values go between a begin
// (BPCFUI) and an end (EPCFUI), so that the host records one edit per user action; a single change
// (a switch, the selector, a double-click) goes alone. The pointer input of a drag is
// drag-input.js; the meters are segment-meter.js.
'use strict';

const kDisplayLinear = 0;
const kDisplayLog = 1;
const kDisplayExp = 2;
const kDisplaySquared = 3;
const kDisplaySquareRoot = 4;
const kDisplayCubed = 5;
const kDisplayCubeRoot = 6;

// Smallest minimum a logarithmic range is taken from.
const kLogRangeFloor = 0.000001;

// A number from a description field or attribute text; `fallback` when there is none.
function numberOr(value, fallback) {
  if (value === undefined || value === null || value === '') return fallback;
  const number = Number(value);
  return Number.isNaN(number) ? fallback : number;
}

// Takes the keyboard focus away from whatever element holds it.
function releaseFocus() {
  if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

class iControl {
  constructor(options) {
    this._domElement = document.getElementById(options.id);
    this._paramIdx = options.paramData ? Number(options.paramData.id) : -1;
    this._minVal = 0;
    this._maxVal = 0;
    this._defaultVal = 0;
    this._value = 0;
    this._step = 1 / 0;
    this._displayType = kDisplayLinear;
    this._label = '';
    this._paramData = undefined;
    this._captured = false;
    this._gesture = false;
    this._informHostOfParamChange = true;
    this._receiveMessage = -1;
    if (options.paramData) {
      this.setParamData(options.paramData);
      this._domElement.addEventListener('dblclick', () => this.setValue(this.toNormalized(this._defaultVal)));
      // A page that goes away ends the gesture it holds.
      window.addEventListener('pagehide', () => this._endGesture());
    }
  }

  // The user's action begins or ends: each is sent once per gesture.
  _beginGesture() {
    if (this._gesture) return;
    this._gesture = true;
    BPCFUI(this._paramIdx);
  }

  _endGesture() {
    if (!this._gesture) return;
    this._gesture = false;
    EPCFUI(this._paramIdx);
  }

  getParamIdx() { return this._paramIdx; }
  getMessageIdx() { return this._receiveMessage; }
  isCaptured() { return this._captured; }
  setInformHostOfParamChange(flag) { this._informHostOfParamChange = flag; }

  // Takes range, default, step, shape and label of a parameter description; the index stays the
  // one the element gave. Shown with the next setValue.
  setParamData(description) {
    this._paramData = description;
    this._minVal = numberOr(description.min, this._minVal);
    this._maxVal = numberOr(description.max, this._maxVal);
    this._defaultVal = numberOr(description.default, this._defaultVal);
    this._step = 1 / numberOr(description.step, 1 / this._step);
    this._displayType = numberOr(description.displayType, this._displayType);
    if (description.label !== undefined) this._label = String(description.label);
  }

  // Stores the value clamped to 0..1 and tells the plug-in when it changed; a value that is no
  // number changes nothing.
  setValue(value) {
    const clamped = Math.min(Math.max(Number(value), 0), 1);
    if (Number.isNaN(clamped) || clamped === this._value) return;
    this._value = clamped;
    if (this._informHostOfParamChange) SPVFUI(this._paramIdx, clamped);
  }

  fromNormalized(n) {
    const min = this._minVal;
    const range = this._maxVal - min;
    switch (this._displayType) {
      case kDisplayLinear: return min + range * n;
      case kDisplayLog: {
        const a = Math.log(Math.max(min, kLogRangeFloor));
        return Math.exp(a + n * Math.log(this._maxVal / Math.max(min, kLogRangeFloor)));
      }
      case kDisplaySquared: return min + Math.pow(n, 0.5) * range;
      case kDisplaySquareRoot: return min + Math.pow(n, 2) * range;
      case kDisplayCubed: return min + Math.pow(n, 0.3) * range;
      case kDisplayCubeRoot: return min + Math.pow(n, 3) * range;
      case kDisplayExp: // no mapping of its own
      default: return n;
    }
  }

  // `x` may be a number or its text (a number box's or an option's value); '' counts as 0.
  toNormalized(x) {
    const value = x === '' ? 0 : Number(x);
    const min = this._minVal;
    const range = this._maxVal - min;
    switch (this._displayType) {
      case kDisplayLinear: return (value - min) / range;
      case kDisplayLog: {
        const a = Math.log(Math.max(min, kLogRangeFloor));
        return (Math.log(value) - a) / Math.log(this._maxVal / Math.max(min, kLogRangeFloor));
      }
      case kDisplaySquared: return Math.pow((value - min) / range, 1 / 0.5);
      case kDisplaySquareRoot: return Math.pow((value - min) / range, 1 / 2);
      case kDisplayCubed: return Math.pow((value - min) / range, 1 / 0.3);
      case kDisplayCubeRoot: return Math.pow((value - min) / range, 1 / 3);
      case kDisplayExp: // no mapping of its own
      default: return value;
    }
  }
}

// Normal drag divisor; holding Shift makes it four times larger (fine mode).
const kNormalGearing = 0.5;
const kFineGearingFactor = 4;

// A control moved by vertical mouse and touch drags.
class iDraggable extends iControl {
  constructor(options) {
    super(options);
    this._startY = 0;
    this._height = 0;
    this._gearing = kNormalGearing;
    const el = this._domElement;

    this._measureHeight();
    // The handle moves by changing its style, so the height is always measured after the last move.
    new MutationObserver(() => this._measureHeight())
      .observe(el, { attributes: true, childList: true, subtree: true });

    el.addEventListener('mouseenter', () => { if (!this._captured) el.style.cursor = 'ns-resize'; });
    el.addEventListener('mouseleave', () => { el.style.cursor = 'initial'; });
    listenForDragPointer(this, el);
    el.addEventListener('touchstart', (e) => {
      if (e.changedTouches.length > 0) this._startDrag(e.changedTouches[0].clientY);
    });
    document.addEventListener('touchmove', (e) => {
      if (this._captured && e.changedTouches.length > 0) this._dragTo(e.changedTouches[0].clientY);
    });
    el.addEventListener('touchend', () => this._endDrag());
    el.addEventListener('touchcancel', () => this._endDrag());
    // The window lost the pointer and the keyboard (another window took them), or the page goes:
    // the drag is over.
    window.addEventListener('blur', () => this._endDrag());
    window.addEventListener('pagehide', () => this._endDrag());

    document.addEventListener('keydown', (e) => {
      if (e.key === 'Shift') this._gearing = kNormalGearing * kFineGearingFactor;
    });
    document.addEventListener('keyup', (e) => {
      if (e.key === 'Shift') this._gearing = kNormalGearing;
    });
  }

  _measureHeight() {
    this._height = parseFloat(getComputedStyle(this._domElement).height) || 0;
  }

  _startDrag(y) {
    this._startY = y;
    this._captured = true;
    this._beginGesture();
  }

  // Moving over the whole height spans the whole range at the normal gearing; up raises the value.
  _dragTo(y) {
    if (!Number.isFinite(y) || this._height <= 0) return;
    const delta = ((this._startY - y) / this._height) * 0.5 / this._gearing;
    this.setValue(this._value + delta);
    this._startY = y;
  }

  _endDrag() {
    if (!this._captured) return;
    this._captured = false;
    this._endGesture();
    releaseFocus();
  }
}

class iVerticalFader extends iDraggable {
  constructor(options) {
    super(options);
    this._fader = this._domElement;
    this._cursor = this._fader.querySelector('.cursor');
    this._inputValue = document.getElementById(options.inputValueId);
    const box = this._inputValue;
    if (box) {
      // Typing begins the gesture; leaving the box commits its text and ends it.
      const commit = () => this.setValue(this.toNormalized(box.value));
      box.addEventListener('click', () => box.select());
      box.addEventListener('input', () => this._beginGesture());
      box.addEventListener('keypress', (e) => {
        if (e.key !== 'Enter') return;
        commit();
        box.blur();
      });
      box.addEventListener('blur', () => {
        commit();
        this._endGesture();
      });
    }
    // Pixel placement goes stale when the page is laid out anew at another size.
    new ResizeObserver(() => this._placeHandle()).observe(this._fader);
    this.setValue(this._value);
  }

  setValue(value) {
    super.setValue(value);
    this._placeHandle();
    if (this._inputValue) {
      const shown = Math.round(this.fromNormalized(this._value) * this._step) / this._step;
      // Without a description (no step yet) the box stays empty.
      this._inputValue.value = Number.isFinite(shown) ? String(shown) : '';
    }
  }

  // 0 puts the handle at the bottom of the fader, 1 at the top.
  _placeHandle() {
    const travel = this._fader.offsetHeight - this._cursor.offsetHeight;
    this._cursor.style.transform = `translate(0px, ${-Math.round(this._value * travel)}px)`;
  }
}

class iSwitch extends iControl {
  constructor(options) {
    super(options);
    // Also reached by a click on the switch's label and by the space bar.
    this._domElement.addEventListener('click', () => {
      this.setValue(this._value === 0 ? 1 : 0);
      releaseFocus();
    });
    this._show();
  }

  setValue(value) {
    super.setValue(value);
    this._show();
  }

  _show() {
    this._domElement.checked = this._value === 1;
  }
}

class iSelect extends iControl {
  constructor(options) {
    super(options);
    // Option values are the parameter's own units.
    this._domElement.addEventListener('change', () => {
      releaseFocus();
      this.setValue(this.toNormalized(this._domElement.value));
    });
  }

  setValue(value) {
    super.setValue(value);
    this._domElement.value = String(Math.round(this.fromNormalized(this._value)));
  }
}

const kMeterRepaintMs = 10;
const kMeterFallMs = 100;

// What every segment meter is made of (segment-meter.js has its rules): range, meter tag and level
// below every segment, the column of whole-decibel segments (the element's children, each with its
// data-value), and the repaint every 10 ms and the fall every 100 ms.
function setUpSegmentColumn(meter, options) {
  meter._minVal = Number(options.minVal);
  meter._maxVal = Number(options.maxVal);
  meter._receiveMessage = options.messageId;
  meter._value = meter._minVal - 1;
  const segments = Array.from(meter._domElement.children);
  meter._nrSegments = segments.length;
  meter._segments = segments.map((element) => ({ element, value: Number(element.dataset.value) }));
  setInterval(() => meter._repaint(), kMeterRepaintMs);
  setInterval(() => meter._fall(), kMeterFallMs);
}
