// The segment meters of the 1.0.0 page: levels in dB that rise at once and fall without peak hold.
'use strict';

// A column of whole-decibel segments lit up to the level. Every value lights at least the bottom
// segment; the level falls 1 dB per 100 ms down to one below the range, so every meter goes dark.
class iSegmentMeter extends iControl {
  constructor(options) {
    super(options);
    setUpSegmentColumn(this, options);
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
