// Page side of the plug-in bridge: the functions the plug-in's script calls land in, the senders
// of the messages the page posts, the registry of controls and their creation at page start.
'use strict';

// Every control of the page, in creation order.
const controls = [];

// --- payload text <-> base64 of its UTF-8 bytes -------------------------------------------------

function textToBase64(text) {
  const bytes = new TextEncoder().encode(String(text));
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// Throws on text outside the base64 alphabet.
function base64ToText(base64) {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder().decode(bytes);
}

// The JSON value carried by a base64 payload, or undefined when it is not one.
function parseBase64Json(base64) {
  try {
    return JSON.parse(base64ToText(base64));
  } catch {
    return undefined;
  }
}

// --- calls from the plug-in --------------------------------------------------------------------

function SPVFD(paramIdx, val) {
  OnParamChange(paramIdx, val);
}

function SCVFD(ctrlTag, val) {
  window.dispatchEvent(new CustomEvent('ControlChange', { detail: { tag: ctrlTag, value: val } }));
}

const kMsgTagParamInfo = -1;

function SCMFD(ctrlTag, msgTag, msgSize, msg) {
  if (Number(msgTag) !== kMsgTagParamInfo) return;
  SetupControls();
  const description = parseBase64Json(msg);
  if (description === null || typeof description !== 'object') return;
  for (const control of GetControlByParamId(description.id)) control.setParamData(description);
}

function SAMFD(msgTag, dataSize, msg) {
  OnArbitraryMessage(msgTag, msg);
}

function SMMFD(statusByte, dataByte1, dataByte2) {
  console.log(`SMMFD ${statusByte} ${dataByte1} ${dataByte2}`);
}

// --- messages to the plug-in ---------------------------------------------------------------------

// Outside the plug-in's web view there is no IPlugSendMsg and the page posts nothing.
function postToPlugin(message) {
  if (typeof IPlugSendMsg === 'function') IPlugSendMsg(message);
}

function SPVFUI(paramIdx, value) {
  postToPlugin({ msg: 'SPVFUI', paramIdx: paramIdx, value: value });
}

function BPCFUI(paramIdx) {
  postToPlugin({ msg: 'BPCFUI', paramIdx: paramIdx });
}

function EPCFUI(paramIdx) {
  postToPlugin({ msg: 'EPCFUI', paramIdx: paramIdx });
}

function SAMFUI(msgTag, ctrlTag = -1, data = '') {
  postToPlugin({ msg: 'SAMFUI', msgTag: msgTag, ctrlTag: ctrlTag, data: textToBase64(data) });
}

function SMMFUI(statusByte, dataByte1, dataByte2) {
  postToPlugin({ msg: 'SMMFUI', statusByte: statusByte, dataByte1: dataByte1, dataByte2: dataByte2 });
}

// --- registry -------------------------------------------------------------------------------------

function AddControl(control) {
  controls.push(control);
}

// Ids compare by value: a meter keeps its message id as the attribute's text ("100").
function GetControlByParamId(id) {
  return controls.filter((control) => Number(control.getParamIdx()) === Number(id));
}

function GetControlByMessageId(id) {
  return controls.filter((control) => Number(control.getMessageIdx()) === Number(id));
}

// A value from the plug-in: shown by every control of the parameter that no drag holds, and not
// sent back.
function OnParamChange(paramIdx, val) {
  for (const control of GetControlByParamId(paramIdx)) {
    if (control.isCaptured()) continue;
    control.setInformHostOfParamChange(false);
    control.setValue(val);
    control.setInformHostOfParamChange(true);
  }
}

// --- control creation ---------------------------------------------------------------------------

// The control each data-controltype makes. Type names are only looked up here, never run.
const kParamControlTypes = new Map([
  ['vertical-fader', (el, paramData) => new iVerticalFader({ id: el.id, inputValueId: `${el.id}-val`, paramData })],
  ['switch', (el, paramData) => new iSwitch({ id: el.id, paramData })],
  ['select', (el, paramData) => new iSelect({ id: el.id, paramData })],
]);

const kMeterControlTypes = new Map([
  ['segment-meter', (el) => new iSegmentMeter({
    id: el.id, minVal: el.dataset.minval, maxVal: el.dataset.maxval, messageId: el.dataset.messageid,
  })],
]);

// The description an element carries itself; this page's elements carry only the id.
function paramDataFromElement(el) {
  return {
    id: el.dataset.paramid,
    min: el.dataset.min,
    max: el.dataset.max,
    default: el.dataset.default,
    step: el.dataset.step,
    displayType: el.dataset.displaytype,
    label: el.dataset.label,
  };
}

function SetupControls() {
  if (controls.length > 0) return;
  for (const el of document.querySelectorAll('[data-messageid]')) {
    const create = kMeterControlTypes.get(el.dataset.controltype);
    if (create) AddControl(create(el));
  }
  for (const el of document.querySelectorAll('[data-paramid]')) {
    const create = kParamControlTypes.get(el.dataset.controltype);
    if (create) AddControl(create(el, paramDataFromElement(el)));
  }
  window.dispatchEvent(new CustomEvent('ControlSetup'));
}

document.addEventListener('DOMContentLoaded', SetupControls);
