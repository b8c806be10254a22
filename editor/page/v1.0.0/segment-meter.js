// The segment meters of the 1.0.0 page: levels in dB that rise at once and fall without peak hold.
'use strict';

const kMeterRepaintMs = 10;
const kMeterFallMs = 100;

// A column of whole-decibel segments lit up to the level. Every value lights at least the bottom
// segment; the level falls 1 dB per 100 ms down to one below the range, so every meter goes dark.
class iSegmentMeter extends iControl {
  constructor(options) {
    super(options);
    this._minVal = Number(options.minVal);
    this._maxVal = Number(options.maxVal);
    this._receiveMessage = options.messageId;
    this._value = this._minVal - 1;
    const segments = Array.from(this._domElement.children);
    this._nrSegments = segments.length;
    this._segments = segments.map((element) => ({ element, value: Number(element.dataset.value) }));
    setInterval(() => this._repaint(), kMeterRepaintMs);
    setInterval(() => this._fall(), kMeterFallMs);
  }

  // Level in dB, raised to the range's bottom; only a higher level than the present one counts.
  setValue(level) {
    const floored = Math.max(Math.floor(level), this._minVal);
    if (floored > this._value) this._value = floored;
    if (this._value > this._maxVal) this._value = this._maxVal;
  }

  _repaint() {
    for (const { element, value } of this._segments) element.classList.toggle('meter-on', this._value >= value);
  }

  _fall() {
    if (this._value > this._minVal - 1) this._value -= 1;
  }
}
