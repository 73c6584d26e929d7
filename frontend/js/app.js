// The simulator controller: holds the schedule being edited and the last
// simulation, starts the workspace, and on every edit recomputes everything
// from scratch and hands the result to the chart, the timeline grid and the
// control table. Also home of the theme logic, the chart's set-up and the grid.

import {
    APP_VERSION,
    CLINICAL_THRESHOLDS,
    INFUSION_UNITS,
    MODES,
    formatNumber,
    processTimelineEvents,
    readDecimalText,
    weightOrDefault,
} from './pkCore.js';
import { LEADING_COLUMNS, MODEL_LIST } from './models.js';
import { readStored, writeStored } from './storage.js';
import { initCaseControls, noteCaseChange, noteTyping } from './caseControls.js';
import { getCurrentLang, initI18n, t } from './i18n.js';
import {
    adjustChartYScale,
    reuseLabelMeasurements,
    shareAnimationSettings,
    updateChartAnnotations,
    zoneLabelFitting,
} from './chartManager.js';
import { attachZoomControls, resetChartZoom, ruleYMax, zoomPluginOptions } from './chartZoom.js';
import { initCalculatorUI } from './calculator.js';
import { exportSimulationToCSV } from './csvExport.js';
import { initPrintReport } from './printReport.js';
import { initChartImage } from './chartImage.js';
import { nameGridFields, wireGridKeys } from './gridKeys.js';
import { describeChart } from './chartText.js';
import { simulateSchedule } from './doseLimits.js';
import { showDoseMarks } from './doseMarks.js';
import { createKeystrokeSchedule } from './keystrokeSchedule.js';

export const THEMES = ['dark', 'light', 'monokai'];
export const THEME_STORAGE_KEY = 'zavrek_theme';

const WEIGHT_WARNING_MIN_KG = 30;
const WEIGHT_WARNING_MAX_KG = 120;
const MAX_TIMESPAN_COUNT = 500;

let currentMode = MODES.ESKETAMINE;
let timerMin = 5;
let timespanCount = 60;
let timelineInputs = buildTimelineInputs(timerMin, timespanCount);
let currentSimulationData = null;
let pkChart = null;
// The rows as the last recompute ran them: what was typed, less what is no
// dose. What a case keeps.
let scheduledRows = timelineInputs;

// The grid's fields by row index, kept from the last build so a recompute
// does not have to query a thousand elements again, with what the grid last
// wrote into each: a recompute compares in plain script and touches the page
// only where a text or a look actually changes. A text the user typed is
// unknown (null) until the grid writes that field again.
let gridBolusFields = [];
let gridRateFields = [];
let gridBolusTexts = [];
let gridRateTexts = [];
let gridRateExplicit = [];

export function buildTimelineInputs(interval, steps) {
    const rows = [];
    for (let i = 0; i <= steps; i++) {
        rows.push({ time: i * interval, bolusMg: 0, perfRate: null });
    }
    return rows;
}

function byId(id) {
    return document.getElementById(id);
}

function byI18nKey(key) {
    return document.querySelector(`[data-i18n="${key}"]`);
}

// ---------------------------------------------------------------- themes

export function getStoredTheme() {
    const stored = readStored(THEME_STORAGE_KEY);
    return THEMES.includes(stored) ? stored : 'dark';
}

export function applyTheme(theme) {
    const resolved = THEMES.includes(theme) ? theme : 'dark';
    document.documentElement.setAttribute('data-theme', resolved);
    writeStored(THEME_STORAGE_KEY, resolved);
    refreshChartTheme();
}

// ---------------------------------------------------------------- chart

function readPaletteRole(role) {
    return getComputedStyle(document.documentElement).getPropertyValue(`--${role}`).trim();
}

function readChartColors() {
    return {
        grid: readPaletteRole('chart-grid'),
        text: readPaletteRole('chart-text'),
        legend: readPaletteRole('chart-legend'),
    };
}

function buildCategoryLabels(rows) {
    return rows.map((row) => `${formatNumber(row.time)}'`);
}

function initChart() {
    const canvas = byId('pkChart');
    // Without the charting library the rest of the workspace still works.
    if (!canvas || typeof Chart === 'undefined') {
        return;
    }
    shareAnimationSettings(Chart);
    reuseLabelMeasurements(Chart);
    const colors = readChartColors();
    pkChart = new Chart(canvas.getContext('2d'), {
        type: 'line',
        data: { labels: buildCategoryLabels(timelineInputs), datasets: [] },
        options: {
            responsive: true,
            maintainAspectRatio: false,
            scales: {
                y: {
                    beginAtZero: true,
                    max: CLINICAL_THRESHOLDS[currentMode].maxScale,
                    title: { display: true, text: 'Cp (ng/mL)', color: colors.text },
                    grid: { color: colors.grid },
                },
                x: {
                    title: { display: true, text: 'Temps (minutes)', color: colors.text },
                    grid: { color: colors.grid },
                },
            },
            plugins: {
                legend: { labels: { color: colors.legend } },
                annotation: { annotations: {} },
                zoom: zoomPluginOptions(),
            },
            transitions: {
                [CONTINUED_UPDATE]: { animation: { duration: 0 } },
            },
        },
        plugins: [zoneLabelFitting],
    });
    attachZoomControls(pkChart);
}

export function refreshChartTheme() {
    if (!pkChart) {
        return;
    }
    const colors = readChartColors();
    const { x, y } = pkChart.options.scales;
    y.title.color = colors.text;
    y.grid.color = colors.grid;
    x.title.color = colors.text;
    x.grid.color = colors.grid;
    pkChart.options.plugins.legend.labels.color = colors.legend;
    updateChartAnnotations(pkChart, currentMode, ruleYMax(pkChart));
    pkChart.update();
}

function buildDatasets(results) {
    const datasets = [];
    for (const { model, field } of MODEL_LIST) {
        const series = results[field];
        if (series) {
            datasets.push({
                label: model.name,
                data: series.map((point) => point.cp),
                borderColor: model.color,
                borderWidth: 3,
                tension: 0.2,
            });
        }
    }
    return datasets;
}

// Whether two lists of datasets draw the same curves.
function sameCurves(shown, next) {
    if (!Array.isArray(shown) || shown.length !== next.length) {
        return false;
    }
    return next.every((dataset, i) => {
        const before = shown[i];
        if (!before || before.label !== dataset.label || before.data.length !== dataset.data.length) {
            return false;
        }
        return dataset.data.every((value, j) => Object.is(value, before.data[j]));
    });
}

// The update mode of a chart already in motion: no animation of its own, so
// the library carries each moving value on over the time its motion has left.
const CONTINUED_UPDATE = 'continued';

// ---------------------------------------------------------------- controls

// Empty, unreadable or 0 falls back to 70 kg; a negative weight is kept and
// simulates as zeros. A decimal comma reads as in the grid: 72,5 is 72.5 kg.
function readWeight() {
    const field = byId('patientWeight');
    return weightOrDefault(readDecimalText(field ? field.value : ''));
}

function readUnit() {
    const field = byId('infusionUnitSelect');
    return field && field.value ? field.value : INFUSION_UNITS.MG_KG_H;
}

function isModelSelected(checkboxId) {
    const box = byId(checkboxId);
    // A missing box cannot have been unticked: it counts as built, ticked.
    return box ? box.checked : true;
}

// A keystroke simulates the case at once (cheap), and asks for its views
// (the chart, the grid, the table: costly to show), which follow once for
// however many keys arrived (see keystrokeSchedule).
const keystrokeRecompute = createKeystrokeSchedule(() => showSimulation({ keystrokes: true }));

// While keys wait for their recompute, the workspace says it is being
// updated: what it shows is about to change.
function showBusy(busy) {
    const workspace = document.querySelector('main');
    if (!workspace || workspace.hasAttribute('aria-busy') === busy) {
        return;
    }
    if (busy) {
        workspace.setAttribute('aria-busy', 'true');
    } else {
        workspace.removeAttribute('aria-busy');
    }
}

export function requestSimulation() {
    keystrokeRecompute.request();
    showBusy(true);
}

/** Runs a requested recompute now: for anything that reads the case or its results. */
export function flushSimulation() {
    keystrokeRecompute.flush();
}

// After keystrokes, the chart is only touched when its curves changed (a
// name, or a dose that moves no curve, leaves it alone), and then shows the
// new curves at once: a second of animation frames after every key kept the
// page too busy to take the next key in time on a slow machine. Every other
// change (a mode, a model, a unit, a language, a new timeline, a reset)
// redraws with the library's animation; one that arrives while the curves are
// still moving carries them on from where they are, ending with the motion
// under way instead of starting another second of frames.
function showCurves(results, keystrokes) {
    const datasets = buildDatasets(results);
    if (keystrokes && sameCurves(pkChart.data.datasets, datasets)) {
        return false;
    }
    pkChart.data.datasets = datasets;
    adjustChartYScale(pkChart, currentMode, datasets);
    if (keystrokes) {
        // A motion still under way would carry on towards the old curves.
        pkChart.stop();
        pkChart.update('none');
        return true;
    }
    const moving = typeof Chart !== 'undefined' && Chart.animator && Chart.animator.running(pkChart);
    pkChart.update(moving ? CONTINUED_UPDATE : undefined);
    return true;
}

export function updateSimulation() {
    simulateCase();
    showSimulation({ keystrokes: false });
}

// What is read and simulated: the rows as they run, each ticked model's
// series and what the checks of the doses found, kept as the simulation of
// this moment; then the case notes the change (undo, the kept copy). Cheap
// at any length of timeline, so it runs on every keystroke.
let lastSimulation = null;

function simulateCase() {
    const weightKg = readWeight();
    const infusionUnit = readUnit();
    const schedule = simulateSchedule({
        rows: timelineInputs,
        weightKg,
        infusionUnit,
        models: MODEL_LIST.filter((entry) => isModelSelected(entry.checkboxId)),
    });
    scheduledRows = schedule.rows;
    const results = {};
    for (const { field } of MODEL_LIST) {
        results[field] = schedule.results[field] || null;
    }
    currentSimulationData = { timeline: processTimelineEvents(scheduledRows), ...results };
    lastSimulation = { weightKg, marks: schedule.marks, results };
    noteCaseChange();
}

function showWeightWarning(weightKg) {
    const warning = byId('weightWarning');
    if (warning) {
        warning.classList.toggle('hidden', !(weightKg < WEIGHT_WARNING_MIN_KG || weightKg > WEIGHT_WARNING_MAX_KG));
    }
}

// The views of the last simulation. Says whether the chart was redrawn.
function showSimulation({ keystrokes }) {
    keystrokeRecompute.cancel();
    const { weightKg, marks, results } = lastSimulation;
    showWeightWarning(weightKg);
    const redrewChart = pkChart ? showCurves(results, keystrokes) : false;
    describeChart(byId('pkChart'), results);
    updateTimelineGridStyles();
    showDoseMarks({ bolusMg: gridBolusFields, perfRate: gridRateFields }, timelineInputs, marks);
    renderDataTable(currentSimulationData);
    showBusy(false);
    return redrewChart;
}

export function setMode(mode) {
    showMode(mode);
    updateSimulation();
}

function showMode(mode) {
    currentMode = mode;
    resetChartZoom(pkChart);
    const esk = byId('btnEsk');
    const rac = byId('btnRac');
    if (esk) {
        esk.classList.toggle('mode-esk-selected', mode === MODES.ESKETAMINE);
    }
    if (rac) {
        rac.classList.toggle('mode-rac-selected', mode === MODES.RACEMIQUE);
    }
    esk?.setAttribute('aria-pressed', String(mode === MODES.ESKETAMINE));
    rac?.setAttribute('aria-pressed', String(mode === MODES.RACEMIQUE));
}

function resetDoses() {
    for (const row of timelineInputs) {
        row.bolusMg = 0;
        row.perfRate = null;
    }
    const grid = byId('timelineGrid');
    if (grid) {
        for (const field of grid.querySelectorAll('input')) {
            field.value = '';
        }
        gridBolusTexts.fill('');
        gridRateTexts.fill('');
    }
    resetChartZoom(pkChart);
    updateSimulation();
}

// ---------------------------------------------------------------- resolution

// Leading whole number of the text (optional sign, digits); below 1 or no
// digits keeps the fallback. A number too long to be finite is no number.
export function parsePositiveInt(text, fallback, max = Infinity) {
    const match = /^[+-]?\d+/.exec(String(text).trim());
    if (!match) {
        return fallback;
    }
    const value = parseInt(match[0], 10);
    if (!Number.isFinite(value) || value < 1) {
        return fallback;
    }
    return Math.min(value, max);
}

export function readPositiveInt(field, fallback, max = Infinity) {
    return parsePositiveInt(field ? field.value : '', fallback, max);
}

export function digitsOnly(text) {
    return String(text).replace(/[^0-9]/g, '');
}

// Digits only, on the text as typed: "3-" becomes "3" at once, typing 1.5
// ends as 15. The caret stays where it was among the digits kept.
export function enforceIntegerInput(field) {
    field.addEventListener('input', () => {
        const text = field.value;
        const digits = digitsOnly(text);
        if (digits === text) {
            return;
        }
        const caret = typeof field.selectionStart === 'number' ? field.selectionStart : text.length;
        const caretAfter = digitsOnly(text.slice(0, caret)).length;
        field.value = digits;
        try {
            field.setSelectionRange(caretAfter, caretAfter);
        } catch {
            // A field without a caret keeps the default placement.
        }
    });
}

export function rebuildTimeline() {
    replaceTimeline(buildTimelineInputs(timerMin, timespanCount));
}

function replaceTimeline(rows) {
    timelineInputs = rows;
    keystrokeRecompute.forgetCost();
    if (pkChart) {
        pkChart.data.labels = buildCategoryLabels(timelineInputs);
    }
    resetChartZoom(pkChart);
    renderTimelineGrid();
    updateDynamicLabels();
    updateSimulation();
}

// A commit that leaves both values as they were ("05" for 5, an emptied
// field) only rewrites the field: rebuilding would throw away every dose for
// a timeline identical to the one on screen.
function commitResolution(nextTimer, nextCount) {
    const unchanged = nextTimer === timerMin && nextCount === timespanCount;
    timerMin = nextTimer;
    timespanCount = nextCount;
    if (!unchanged) {
        rebuildTimeline();
    }
}

function commitTimer(field) {
    const next = readPositiveInt(field, timerMin);
    field.value = formatNumber(next);
    commitResolution(next, timespanCount);
}

function commitTimespan(field) {
    const next = readPositiveInt(field, timespanCount, MAX_TIMESPAN_COUNT);
    field.value = formatNumber(next);
    commitResolution(timerMin, next);
}

// ---------------------------------------------------------------- labels

export function updateDynamicLabels() {
    const total = timerMin * timespanCount;
    const targets = [
        [byI18nKey('timeline.title'), 'timeline.title'],
        [byI18nKey('table.summary_title'), 'table.summary_title'],
        [byId('totalTimespanDisplay'), 'patient.total_label'],
    ];
    for (const [element, key] of targets) {
        if (element) {
            element.textContent = t(key, { total });
        }
    }
}

export function updateVersionDisplay() {
    const label = byI18nKey('app.version');
    if (label) {
        label.textContent = t('app.version', { version: APP_VERSION });
    }
}

// ---------------------------------------------------------------- timeline grid

function buildGridField(kind, index) {
    // Text, not a number field: the engine's number parsing would hide "2,5"
    // from the reading rule, and arrow keys or the wheel would step doses.
    const field = document.createElement('input');
    field.type = 'text';
    field.inputMode = 'decimal';
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.placeholder = '0';
    field.className = kind === 'perfRate' ? 'tl-rate is-carried' : 'tl-bolus';
    field.setAttribute('data-idx', String(index));
    field.setAttribute('data-field', kind);
    return field;
}

function buildGridCaption(text) {
    const caption = document.createElement('span');
    caption.className = 'tl-caption';
    caption.textContent = text;
    return caption;
}

export function renderTimelineGrid() {
    const grid = byId('timelineGrid');
    if (!grid) {
        return;
    }
    const bolusCaption = t('timeline.bolus');
    const rateCaption = t('timeline.perf');
    const fragment = document.createDocumentFragment();
    gridBolusFields = [];
    gridRateFields = [];
    timelineInputs.forEach((row, index) => {
        const column = document.createElement('div');
        column.className = 'tl-col';
        const header = document.createElement('div');
        header.className = 'tl-head';
        header.textContent = `${formatNumber(row.time)} min`;
        const bolusField = buildGridField('bolusMg', index);
        const rateField = buildGridField('perfRate', index);
        column.append(header, buildGridCaption(bolusCaption), bolusField, buildGridCaption(rateCaption), rateField);
        fragment.append(column);
        gridBolusFields.push(bolusField);
        gridRateFields.push(rateField);
    });
    nameGridFields({ bolusMg: gridBolusFields, perfRate: gridRateFields }, timelineInputs);
    grid.replaceChildren(fragment);
    gridBolusTexts = gridBolusFields.map(() => '');
    gridRateTexts = gridRateFields.map(() => '');
    gridRateExplicit = gridRateFields.map(() => false);
    updateTimelineGridStyles();
}

function entryText(value) {
    return typeof value === 'number' ? formatNumber(value) : String(value);
}

// Every field but the focused one gets its text from the rows, and every rate
// field the look of its row; what already shows is left alone, which keeps a
// keystroke cheap at 501 columns without changing what the user sees.
export function updateTimelineGridStyles() {
    const grid = byId('timelineGrid');
    if (!grid) {
        return;
    }
    const events = processTimelineEvents(timelineInputs);
    const focused = document.activeElement;
    const count = Math.min(events.length, gridRateFields.length);
    for (let i = 0; i < count; i++) {
        const event = events[i];
        const row = timelineInputs[i];

        const rateField = gridRateFields[i];
        if (gridRateExplicit[i] !== event.isExplicit) {
            // Classes one by one: the dose marks share the class list.
            rateField.classList.toggle('is-explicit', event.isExplicit);
            rateField.classList.toggle('is-carried', !event.isExplicit);
            gridRateExplicit[i] = event.isExplicit;
        }
        if (rateField !== focused) {
            let rateText = '';
            if (event.isExplicit) {
                rateText = entryText(row.perfRate);
            } else if (event.infusionRate > 0) {
                rateText = formatNumber(event.infusionRate);
            }
            if (gridRateTexts[i] !== rateText) {
                rateField.value = rateText;
                gridRateTexts[i] = rateText;
            }
        }

        const bolusField = gridBolusFields[i];
        if (bolusField !== focused) {
            const bolusText = row.bolusMg !== 0 ? entryText(row.bolusMg) : '';
            if (gridBolusTexts[i] !== bolusText) {
                bolusField.value = bolusText;
                gridBolusTexts[i] = bolusText;
            }
        }
    }
}

// Unreadable or empty rate text means "no entry here" (the previous rate
// carries on); unreadable or empty bolus text means no bolus.
export function readRateEntry(text) {
    const rate = readDecimalText(text);
    return Number.isNaN(rate) ? null : rate;
}

export function readBolusEntry(text) {
    const bolus = readDecimalText(text);
    return Number.isNaN(bolus) ? 0 : bolus;
}

function isGridField(target) {
    return Boolean(target) && typeof target.getAttribute === 'function' && target.getAttribute('data-field') !== null;
}

// Entering a field selects its text, so what is typed replaces the value
// shown: 0 typed over a carried 1 is a stop, not "01". A click places the
// caret after focus has selected (Chromium on the press, WebKit on the
// release), so the release of the click that focused the field keeps the
// selection, unless the user dragged out a part of the text.
let gridFieldFocusedByPointer = null;

function noteGridPointerDown(event) {
    const field = event.target;
    gridFieldFocusedByPointer = isGridField(field) && field !== document.activeElement ? field : null;
}

// A key typed before the button is released (a quick hand, or a busy page
// that takes the release late) has replaced the selection: the release must
// not select what was just typed.
function forgetPointerFocusOnTyping(event) {
    if (event.target === gridFieldFocusedByPointer) {
        gridFieldFocusedByPointer = null;
    }
}

function selectGridFieldText(event) {
    if (isGridField(event.target)) {
        event.target.select();
    }
}

function keepGridSelectionAfterClick(event) {
    const field = gridFieldFocusedByPointer;
    gridFieldFocusedByPointer = null;
    if (!field || event.target !== field || field !== document.activeElement) {
        return;
    }
    const { selectionStart, selectionEnd, value } = field;
    if (selectionStart === selectionEnd || (selectionStart === 0 && selectionEnd === value.length)) {
        event.preventDefault();
        field.select();
    }
}

function handleGridInput(event) {
    const field = event.target;
    if (!field || typeof field.getAttribute !== 'function') {
        return;
    }
    const index = field.getAttribute('data-idx');
    const kind = field.getAttribute('data-field');
    if (index === null || kind === null) {
        return;
    }
    const row = timelineInputs[Number(index)];
    if (!row) {
        return;
    }
    if (kind === 'perfRate') {
        row.perfRate = readRateEntry(field.value);
        gridRateTexts[Number(index)] = null;
    } else if (kind === 'bolusMg') {
        row.bolusMg = readBolusEntry(field.value);
        gridBolusTexts[Number(index)] = null;
    } else {
        return;
    }
    noteKeystroke(field);
}

// The keystroke's field, for undo: one visit to a field is one step.
function noteKeystroke(field) {
    noteTyping(field);
    simulateCase();
    requestSimulation();
}

// A pasted column lands in the rows from `start` on, as far as the timeline
// goes, and recomputes once: one edit for the whole paste. The field pasted
// into keeps the pasted text, as if typed.
export function applyGridPaste(start, kind, texts) {
    const read = kind === 'perfRate' ? readRateEntry : kind === 'bolusMg' ? readBolusEntry : null;
    if (!read) {
        return;
    }
    const shownTexts = kind === 'perfRate' ? gridRateTexts : gridBolusTexts;
    texts.forEach((text, offset) => {
        const row = timelineInputs[start + offset];
        if (row) {
            row[kind] = read(text);
        }
    });
    shownTexts[start] = null;
    updateSimulation();
}

// ---------------------------------------------------------------- control table

function tableCpText(series, i) {
    const point = Array.isArray(series) ? series[i] : undefined;
    return point && typeof point.cp === 'number' ? formatNumber(Math.round(point.cp)) : '-';
}

function appendCell(row, text) {
    const cell = document.createElement('td');
    cell.textContent = text;
    row.appendChild(cell);
    return cell;
}

// Each model's column takes its colour from the model list, through one rule
// per column on the table body: the rows stay bare.
function styleTableColumns() {
    const body = byId('dataTableBody');
    if (!body || byId('dataTableColumnColors')) {
        return;
    }
    const style = document.createElement('style');
    style.id = 'dataTableColumnColors';
    style.textContent = MODEL_LIST.map(
        (entry, i) => `#dataTableBody > tr > td:nth-child(${LEADING_COLUMNS + i + 1}) { color: ${entry.columnColor}; }`,
    ).join('\n');
    document.head.appendChild(style);
}

// Rendered again on every recompute, also while the section is closed. The
// rows carry no classes: the body's own class list styles the cells by column
// and alternates the backgrounds. Rows already on the page are rewritten in
// place, each cell's text only where it changed, and rows are added or removed
// only when the timeline's length changes: in WebKit, a body of 501 new rows
// cost some 30 ms of style and layout on every keystroke, new text in kept
// cells almost nothing. What the table shows is the same either way.
//
// Each row on the page with its cells and the texts they show, compared here
// rather than read back from the page.
let tableRows = [];

function renderDataTable(simulationData) {
    const body = byId('dataTableBody');
    if (!body || !simulationData || !Array.isArray(simulationData.timeline)) {
        return;
    }
    const { timeline } = simulationData;
    const series = MODEL_LIST.map((entry) => simulationData[entry.field]);
    if (tableRows.length !== body.childElementCount || (tableRows.length > 0 && tableRows[0].row.parentNode !== body)) {
        // Rows put there by anything else are not this table's to keep.
        body.replaceChildren();
        tableRows = [];
    }
    while (tableRows.length > timeline.length) {
        tableRows.pop().row.remove();
    }
    const added = document.createDocumentFragment();
    for (let i = 0; i < timeline.length; i++) {
        const event = timeline[i] || {};
        const texts = [
            `${formatNumber(event.time)} min`,
            event.bolusMg === 0 ? '-' : formatNumber(event.bolusMg),
            formatNumber(event.infusionRate),
            ...series.map((points) => tableCpText(points, i)),
        ];
        if (i < tableRows.length) {
            const kept = tableRows[i];
            for (let c = 0; c < texts.length; c++) {
                if (kept.texts[c] !== texts[c]) {
                    // The cell's own text node changes; a new one per set
                    // costs more.
                    const text = kept.cells[c].firstChild;
                    if (text && text.nodeType === Node.TEXT_NODE && !text.nextSibling) {
                        text.data = texts[c];
                    } else {
                        kept.cells[c].textContent = texts[c];
                    }
                    kept.texts[c] = texts[c];
                }
            }
            continue;
        }
        const row = document.createElement('tr');
        const cells = texts.map((text) => appendCell(row, text));
        tableRows.push({ row, cells, texts });
        added.appendChild(row);
    }
    body.appendChild(added);
}

// ---------------------------------------------------------------- export

function triggerExport() {
    flushSimulation();
    if (!currentSimulationData) {
        updateSimulation();
    }
    const nameField = byId('patientName');
    const patientInfo = {
        name: nameField ? nameField.value : '',
        weight: readWeight(),
        infusionUnit: readUnit(),
    };
    exportSimulationToCSV(currentSimulationData, patientInfo);
}

// ---------------------------------------------------------------- the case

function fieldText(id) {
    const field = byId(id);
    return field ? field.value : '';
}

function setFieldText(id, text) {
    const field = byId(id);
    if (field) {
        field.value = text;
    }
}

// The whole working case as plain data: what a case file, an undo step and
// the recovery copy keep. Only entries made by the user are listed.
function captureCase() {
    const entries = [];
    scheduledRows.forEach((row, point) => {
        const entry = { point };
        if (typeof row.bolusMg === 'number' && row.bolusMg !== 0) {
            entry.bolusMg = row.bolusMg;
        }
        if (row.perfRate !== null && row.perfRate !== undefined && row.perfRate !== '') {
            entry.perfRate = row.perfRate;
        }
        if ('bolusMg' in entry || 'perfRate' in entry) {
            entries.push(entry);
        }
    });
    return {
        patientName: fieldText('patientName'),
        weightText: fieldText('patientWeight'),
        infusionUnit: readUnit(),
        mode: currentMode,
        models: Object.fromEntries(MODEL_LIST.map((entry) => [entry.field, isModelSelected(entry.checkboxId)])),
        interval: timerMin,
        count: timespanCount,
        entries,
    };
}

// Shows a case record exactly: controls, resolution, every entry, then one
// recompute.
function applyCase(record) {
    setFieldText('patientName', record.patientName);
    setFieldText('patientWeight', record.weightText);
    setFieldText('infusionUnitSelect', record.infusionUnit);
    for (const entry of MODEL_LIST) {
        const box = byId(entry.checkboxId);
        if (box) {
            box.checked = record.models[entry.field] !== false;
        }
    }
    showMode(record.mode);
    timerMin = record.interval;
    timespanCount = record.count;
    setFieldText('timerInput', formatNumber(timerMin));
    setFieldText('timespanInput', formatNumber(timespanCount));
    const rows = buildTimelineInputs(timerMin, timespanCount);
    for (const entry of record.entries) {
        const row = rows[entry.point];
        if (row) {
            row.bolusMg = entry.bolusMg ?? 0;
            row.perfRate = entry.perfRate ?? null;
        }
    }
    replaceTimeline(rows);
}

// What the printed report and the chart image show: the case of this moment.
function reportState() {
    flushSimulation();
    if (!currentSimulationData) {
        updateSimulation();
    }
    return {
        chart: pkChart,
        simulationData: currentSimulationData,
        patientName: fieldText('patientName'),
        weight: readWeight(),
        infusionUnit: readUnit(),
        mode: currentMode,
    };
}

// ---------------------------------------------------------------- start-up

function on(id, eventName, handler) {
    const element = byId(id);
    if (element) {
        element.addEventListener(eventName, handler);
    }
}

function wireLanguageSelector() {
    const select = byId('selectLang');
    if (!select) {
        return;
    }
    select.value = getCurrentLang();
    select.addEventListener('change', async () => {
        await initI18n(select.value);
        updateVersionDisplay();
        renderTimelineGrid();
        updateDynamicLabels();
        updateSimulation();
    });
}

function wireThemeSelector() {
    const select = byId('selectTheme');
    if (!select) {
        return;
    }
    select.value = getStoredTheme();
    select.addEventListener('change', () => applyTheme(select.value));
}

// Enter commits too: WebKit sends no change event for Enter in a text field
// outside a form, Chromium sends one after the key. The text a commit writes
// back is not read again (1e+307 would read as 1), so a second event for the
// same commit does nothing.
function wireCommit(field, commit) {
    let written = null;
    const commitOnce = () => {
        if (field.value === written) {
            return;
        }
        commit(field);
        written = field.value;
    };
    field.addEventListener('input', () => {
        written = null;
    });
    field.addEventListener('change', commitOnce);
    field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && !event.isComposing) {
            commitOnce();
        }
    });
}

function wireResolutionFields() {
    const timer = byId('timerInput');
    if (timer) {
        timer.value = formatNumber(timerMin);
        enforceIntegerInput(timer);
        wireCommit(timer, commitTimer);
    }
    const timespan = byId('timespanInput');
    if (timespan) {
        timespan.value = formatNumber(timespanCount);
        enforceIntegerInput(timespan);
        wireCommit(timespan, commitTimespan);
    }
}

function wireRemainingControls() {
    on('timelineGrid', 'input', handleGridInput);
    on('timelineGrid', 'pointerdown', noteGridPointerDown);
    on('timelineGrid', 'focusin', selectGridFieldText);
    on('timelineGrid', 'mouseup', keepGridSelectionAfterClick);
    on('timelineGrid', 'input', forgetPointerFocusOnTyping);
    wireGridKeys(byId('timelineGrid'), applyGridPaste);
    on('btnEsk', 'click', () => setMode(MODES.ESKETAMINE));
    on('btnRac', 'click', () => setMode(MODES.RACEMIQUE));
    for (const id of ['patientName', 'patientWeight']) {
        // No recompute on change: the keys asked for it already, and one run
        // as the field is left would meet the next field's first keys.
        on(id, 'input', (event) => noteKeystroke(event.target));
    }
    for (const id of ['infusionUnitSelect', ...MODEL_LIST.map((entry) => entry.checkboxId)]) {
        on(id, 'input', updateSimulation);
        on(id, 'change', updateSimulation);
    }
    on('btnRaz', 'click', resetDoses);
    on('btnExportCSVNav', 'click', triggerExport);
    on('btnExportCSV', 'click', triggerExport);
}

async function startApp() {
    applyTheme(getStoredTheme());
    await initI18n();
    // From here on nothing waits: no user event is handled before the chart
    // exists and the first simulation has run.
    updateVersionDisplay();
    wireLanguageSelector();
    wireThemeSelector();
    wireResolutionFields();
    initChart();
    renderTimelineGrid();
    updateDynamicLabels();
    initCalculatorUI();
    styleTableColumns();
    wireRemainingControls();
    updateSimulation();
    initCaseControls({ captureCase, applyCase });
    document.addEventListener('keydown', keystrokeRecompute.postpone, true);
    document.addEventListener('pointerdown', keystrokeRecompute.postpone, true);
    initPrintReport(reportState);
    initChartImage(reportState);
}

if (typeof document !== 'undefined') {
    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', startApp);
    } else {
        startApp();
    }
}
