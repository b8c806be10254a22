// The segment meters of the control library: levels in dB with their own rise, fall and peak hold.
'use strict';

const kMeterPeakHoldMs = 3000;

// A column of whole-decibel segments lit up to the level; rises at once, falls 1 dB per 100 ms and
// holds its highest level as one lit segment until the next 3-second tick.
class iSegmentMeter extends iControl {
  constructor(options) {
    super(options);
    setUpSegmentColumn(this, options);
    this._peakVal = this._minVal;
    setInterval(() => this._dropPeak(), kMeterPeakHoldMs);
  }

  // Level in dB; only a higher whole-decibel level than the present one changes the meter.
  setValue(level) {
    const floored = Math.floor(level);
    if (floored > this._value) this._value = floored;
    if (this._value > this._maxVal) this._value = this._maxVal;
    if (this._value > this._peakVal) this._peakVal = this._value;
  }

  _repaint() {
    const showPeak = this._peakVal > this._minVal;
    for (const { element, value } of this._segments) {
      const lit = this._value >= value || (showPeak && value === this._peakVal);
      element.classList.toggle('meter-on', lit);
    }
  }

  // A meter whose range starts at 0 (gain reduction) rests at 0 once it has shown a value.
  _fall() {
    if (this._value <= this._minVal - 1) return;
    this._value -= 1;
    if (this._minVal === 0 && this._value < 0) this._value = 0;
  }

  _dropPeak() {
    if (this._peakVal > this._minVal - 1) this._peakVal = this._minVal - 1;
  }
}
