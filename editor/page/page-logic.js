// Page logic of the editor: plug-in information, preset list, transfer curve, interface mode,
// the dialogs, the meter routing and the resize handle.
'use strict';

const kMsgTagResize = -99;
const kMsgTagPlugInfo = -2;
const kMsgTagTransferCurve = 90;
const kMsgTagLoadFactoryPreset = 100;
const kMsgTagLoadUserPreset = 101;
const kMsgTagSaveUserPreset = 102;
const kMsgTagUserPresetList = 200;
const kMsgTagPreferences = 999;
const kCtrlTagNone = -1;

const kUiModeAuto = 0;
const kUiModeLight = 1;
const kUiModeDark = 2;

const kChartRedrawMs = 42;
const kSmallScreenHeight = 900;
const kSmallScreenSize = { x: 800, y: 600 };

const colourSchemeQuery = window.matchMedia('(prefers-color-scheme: dark)');

document.plugInfo = { dark: kUiModeAuto };
let transferMustRedraw = false;
// The chart's only data set, shared with the chart set-up.
const transferData = [];
let resizeCtrl = null;

// --- messages from the plug-in ----------------------------------------------------------------------

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function isArrayOf(value, type) {
  return Array.isArray(value) && value.every((entry) => typeof entry === type);
}

// Each handler gets the parsed payload and first says whether it is the JSON its tag carries.
const kMessageHandlers = new Map([
  [kMsgTagPlugInfo, { accepts: isPlainObject, handle: onPlugInfo }],
  [kMsgTagUserPresetList, { accepts: (v) => isArrayOf(v, 'string'), handle: fillPresetList }],
  [kMsgTagTransferCurve, { accepts: (v) => isArrayOf(v, 'number'), handle: setTransferCurve }],
]);

function OnArbitraryMessage(msgTag, msgVal) {
  const handler = kMessageHandlers.get(Number(msgTag));
  if (!handler) return;
  const payload = parseBase64Json(msgVal);
  if (handler.accepts(payload)) handler.handle(payload);
}

// Fills the About paragraph's placeholders (each at its first occurrence) as plain text.
function fillAboutText(info) {
  const paragraph = document.querySelector('#aboutModal .modal-body p');
  const fills = [
    ['{plugInfo.version}', info.version],
    ['{plugInfo.buildDate}', info.buildDate],
    ['{plugInfo.copyright}', info.copyright],
  ];
  for (const [placeholder, value] of fills) {
    for (const node of paragraph.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE || !node.data.includes(placeholder)) continue;
      node.data = node.data.replace(placeholder, () => String(value ?? ''));
      break;
    }
  }
}

function onPlugInfo(info) {
  document.plugInfo = info;
  fillAboutText(info);
  handleUIModeChange(info.dark);
  if (Number.isFinite(info.width) && info.width > 0) setResizeLimits(info.width);
}

function presetOption(text, className) {
  const option = document.createElement('option');
  option.value = text;
  option.textContent = text;
  if (className) option.className = className;
  return option;
}

function presetHeader(text) {
  const option = presetOption(text);
  option.disabled = true;
  return option;
}

function fillPresetList(userPresetNames) {
  const factory = isArrayOf(document.plugInfo.factoryPresets, 'string') ? document.plugInfo.factoryPresets : [];
  const presets = document.getElementById('presets');
  presets.replaceChildren(
    presetHeader('Factory Presets'),
    ...factory.map((name) => presetOption(name, 'factory-preset')),
    presetHeader('User Presets'),
    ...userPresetNames.map((name) => presetOption(name, 'user-preset')),
  );
  const first = Array.from(presets.options).find((option) => !option.disabled);
  if (first) first.selected = true;
}

// Point i of n lies at x = 2i/n - 1; the chart shows it at the next redraw tick.
function setTransferCurve(values) {
  const n = values.length;
  transferData.length = n;
  for (let i = 0; i < n; i++) transferData[i] = { x: (2 * i) / n - 1, y: values[i] };
  transferMustRedraw = true;
}

// --- interface mode -------------------------------------------------------------------------------------

// A mode as a number or its decimal text; undefined for anything else.
function parseUiMode(mode) {
  if (typeof mode === 'string' && /^[0-9]$/.test(mode)) return parseUiMode(Number(mode));
  return [kUiModeAuto, kUiModeLight, kUiModeDark].includes(mode) ? mode : undefined;
}

function handleUIModeChange(mode) {
  const themes = new Map([
    [kUiModeAuto, colourSchemeQuery.matches ? 'dark' : 'light'],
    [kUiModeLight, 'light'],
    [kUiModeDark, 'dark'],
  ]);
  const theme = themes.get(parseUiMode(mode));
  if (theme) document.documentElement.setAttribute('data-bs-theme', theme);
  recolourTransferGrid();
  transferMustRedraw = true;
}

// The grid lines follow the theme; the zero lines keep the colour of the chart's creation.
function recolourTransferGrid() {
  const colour = getComputedStyle(document.body).getPropertyValue('--bs-secondary-bg').trim();
  const scales = document.transferChart.options.scales;
  for (const axis of [...scales.xAxes, ...scales.yAxes]) axis.gridLines.color = colour;
}

// --- dialogs ---------------------------------------------------------------------------------------------------

const darkSelect = document.getElementById('dark');
const presetSelect = document.getElementById('presets');

document.getElementById('aboutModal').addEventListener('shown.bs.modal', () => {
  darkSelect.value = String(document.plugInfo.dark);
});

darkSelect.addEventListener('change', () => {
  const mode = darkSelect.value;
  handleUIModeChange(mode);
  document.plugInfo.dark = Number(mode);
  SAMFUI(kMsgTagPreferences, kCtrlTagNone, JSON.stringify({ dark: mode }));
});

presetSelect.addEventListener('change', () => {
  const chosen = presetSelect.options[presetSelect.selectedIndex];
  if (!chosen) return;
  const tag = chosen.classList.contains('factory-preset') ? kMsgTagLoadFactoryPreset : kMsgTagLoadUserPreset;
  SAMFUI(tag, kCtrlTagNone, chosen.value);
  document.querySelector('#loadPresetModal .btn-close').click();
});

// --- resize handle -------------------------------------------------------------------------------------

// The handle in the bottom right corner; resize-handle.js makes it drag.
function makeResizeHandleElement() {
  const handle = document.createElement('div');
  Object.assign(handle.style, {
    position: 'absolute',
    right: '0px',
    bottom: '0px',
    width: '48px',
    height: '48px',
    borderBottom: '8px solid rgb(255,205,67)',
    borderRight: '8px solid rgb(255,205,67)',
  });
  handle.addEventListener('mouseenter', () => { handle.style.cursor = 'nwse-resize'; });
  handle.addEventListener('mouseleave', () => { handle.style.cursor = 'initial'; });
  return handle;
}

// Half and twice a width. At set-up that is the page's own width; the plug-in information then
// names the editor's configured width, so that an editor reopened at a larger size does not widen
// its limits again with every opening.
function setResizeLimits(width) {
  document.uiminwidth = width / 2;
  document.uimaxwidth = width * 2;
}

// The width under the pointer, within the resize limits, at the starting ratio.
function resizeRequestAt(clientX) {
  const x = Math.min(Math.max(clientX, document.uiminwidth), document.uimaxwidth);
  return { x: x, y: x / document.uiratio };
}

// --- start ---------------------------------------------------------------------------------------------------

window.addEventListener('ControlSetup', () => {
  window.addEventListener('ControlChange', (e) => {
    for (const control of GetControlByMessageId(e.detail.tag)) control.setValue(e.detail.value);
  });

  const root = document.documentElement;
  document.uiratio = root.clientWidth / root.clientHeight;
  setResizeLimits(root.clientWidth);

  resizeCtrl = createResizeHandle();
  document.body.appendChild(resizeCtrl);

  document.getElementById('savePresetModalOk').addEventListener('click', () => {
    SAMFUI(kMsgTagSaveUserPreset, kCtrlTagNone, document.getElementById('presetName').value);
  });

  colourSchemeQuery.addEventListener('change', () => handleUIModeChange(document.plugInfo.dark));

  setInterval(() => {
    if (!transferMustRedraw) return;
    document.transferChart.update();
    transferMustRedraw = false;
  }, kChartRedrawMs);

  if (screen.height < kSmallScreenHeight) {
    SAMFUI(kMsgTagResize, kCtrlTagNone, JSON.stringify(kSmallScreenSize));
  }
});
