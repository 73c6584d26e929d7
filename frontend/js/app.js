// The simulator controller: holds the case being edited (the drug mode, the
// timeline's resolution and rows) and the last simulation, starts the
// workspace, and on every change simulates the case and hands the result to
// its views: the chart, the timeline grid, the dose marks and the control
// table.

import { MODES, formatNumber, hasRateEntry, processTimelineEvents } from './pkCore.js';
import { MODEL_LIST } from './engine/models.js';
import { simulateSchedule } from './engine/doseLimits.js';
import { getCurrentLang, initI18n, t } from './i18n.js';
import { initCalculatorUI } from './calculator.js';
import { exportSimulationToCSV } from './csvExport.js';
import { caseChangeCount, initCaseControls, noteCaseChange, noteTyping } from './case/caseControls.js';
import { entriesOfRows, rowsOfCase, rowsOnNewTimeline } from './case/caseRows.js';
import { initChart, refreshChartTheme, setChartMotion, showCurves, showTimelineLabels } from './chart/chartView.js';
import { resetChartZoom } from './chart/chartZoom.js';
import { describeChart } from './chart/chartText.js';
import { initChartImage } from './chart/chartImage.js';
import { initPrintReport } from './reports/printReport.js';
import { applyTheme, getStoredTheme } from './workspace/themes.js';
import {
    byId,
    fieldText,
    isModelSelected,
    on,
    readUnit,
    readWeight,
    setFieldText,
    showBusy,
    showModeButtons,
    showResolutionNote,
    showWeightFallback,
    showWeightWarning,
} from './workspace/controls.js';
import { commitChange, enforceIntegerInput, readPositiveInt, wireCommit } from './workspace/resolutionFields.js';
import { MAX_CASE_DURATION_MIN } from './case/caseFile.js';
import {
    clearTimelineGrid,
    gridFields,
    renderTimelineGrid,
    updateTimelineGridStyles,
    wireTimelineGrid,
} from './workspace/timelineGrid.js';
import { showDoseMarks } from './workspace/doseMarks.js';
import { renderDataTable, styleTableColumns } from './workspace/controlTable.js';
import { showCaseSummary } from './workspace/summaryTable.js';
import { showTimelineDuration, showVersion } from './workspace/pageTexts.js';
import { initSummaryCopy } from './workspace/summaryCopy.js';
import { initReferenceCase, referenceInfoText } from './case/referenceCase.js';
import { referenceDatasets } from './chart/referenceCurves.js';
import { createKeystrokeSchedule } from './workspace/keystrokeSchedule.js';
import { fitToolbar, initToolbarFit } from './workspace/toolbarFit.js';
import { initUnitChange } from './workspace/unitChange.js';
import { convertRowRates } from './engine/rateUnits.js';
import { initSaveNotice } from './workspace/saveNotice.js';
import { followCaseChanges, initUndoNotice, showUndoNotice } from './workspace/undoNotice.js';
import { followMotionPreference } from './workspace/motion.js';
import { initHelpPanel } from './help/helpPanel.js';
import { initAboutPanel } from './help/aboutPanel.js';
import { initTargetPlanner } from './workspace/targetPlanner.js';
import { initInfusionDialog } from './workspace/infusionDialog.js';
import { currentTargets, describeTarget, initTargetList, setTargets, showTargets, targetsOfCase } from './workspace/targetList.js';
import { attachScheduleStrip, showScheduleStrip } from './chart/scheduleStrip.js';

const MAX_TIMESPAN_COUNT = 500;

let currentMode = MODES.ESKETAMINE;
let timerMin = 5;
let timespanCount = 60;
let timelineInputs = buildTimelineInputs(timerMin, timespanCount);
let pkChart = null;
// The simulation of this moment: the timeline events as they ran and each
// ticked model's series under its field (null for the others).
let currentSimulationData = null;
// The rows as the last simulation ran them: what was typed, less what is no
// dose. What a case keeps.
let scheduledRows = timelineInputs;
// What the views of the last simulation need besides its data.
let lastSimulation = null;

export function buildTimelineInputs(interval, steps) {
    const rows = [];
    for (let i = 0; i <= steps; i++) {
        rows.push({ time: i * interval, bolusMg: 0, perfRate: null });
    }
    return rows;
}

// ---------------------------------------------------------------- recompute

// Every change but a keystroke: simulate the case, then show it.
export function updateSimulation() {
    simulateCase();
    showSimulation({ keystrokes: false });
}

// What is read and simulated: the weight, the unit and the ticked models; the
// rows as they run (the dose checks drop what is no dose) and each model's
// series; then the case notes the change (undo, the kept copy). Cheap at any
// length of timeline, so it runs on every keystroke.
function simulateCase() {
    const weightKg = readWeight();
    const schedule = simulateSchedule({
        rows: timelineInputs,
        weightKg,
        infusionUnit: readUnit(),
        models: MODEL_LIST.filter((entry) => isModelSelected(entry.checkboxId)),
    });
    scheduledRows = schedule.rows;
    currentSimulationData = { timeline: processTimelineEvents(scheduledRows) };
    for (const { field } of MODEL_LIST) {
        currentSimulationData[field] = schedule.results[field] || null;
    }
    // The ticked models and the unit, for the summary.
    lastSimulation = { weightKg, infusionUnit: readUnit(), models: MODEL_LIST.filter((entry) => schedule.results[entry.field]), marks: schedule.marks };
    noteCaseChange();
    followCaseChanges();
}

// The views of the last simulation, in the order the eye meets them. Says
// whether the chart was redrawn.
function showSimulation({ keystrokes }) {
    keystrokeViews.cancel();
    showWeightWarning(lastSimulation.weightKg);
    showWeightFallback();
    showTargets(pkChart, timelineInputs);
    const { timeline } = currentSimulationData;
    const extra = referenceDatasets(timeline, lastSimulation.models, undefined, currentMode);
    const redrewChart = showCurves(pkChart, currentSimulationData, currentMode, { keystrokes, extra });
    showScheduleStrip(pkChart, timeline, lastSimulation.infusionUnit);
    describeChart(byId('pkChart'), currentSimulationData, { targets: currentTargets().map(describeTarget), reference: referenceInfoText(currentMode) });
    updateTimelineGridStyles();
    showDoseMarks(gridFields(), timelineInputs, lastSimulation.marks);
    renderDataTable(currentSimulationData);
    showCaseSummary({ ...lastSimulation, timeline, mode: currentMode });
    showBusy(false);
    return redrewChart;
}

// A keystroke simulates the case at once and asks for its views (costly to
// show), which follow once for however many keys arrived.
const keystrokeViews = createKeystrokeSchedule(() => showSimulation({ keystrokes: true }));

// The keystroke's field, for undo: one visit to a field is one step.
function noteKeystroke(field) {
    noteTyping(field);
    simulateCase();
    requestSimulation();
}

export function requestSimulation() {
    keystrokeViews.request();
    showBusy(true);
}

/** Shows views still waiting for keys: for anything that reads what the chart shows. */
export function flushSimulation() {
    keystrokeViews.flush();
}

// ---------------------------------------------------------------- the case's controls

export function setMode(mode) {
    showMode(mode);
    updateSimulation();
}

function showMode(mode) {
    currentMode = mode;
    resetChartZoom(pkChart);
    showModeButtons(mode);
}

const RESET_NOTICE_MS = 10000;

// Reset clears at once; what it cleared stays one Undo away, and says so.
function resetDoses() {
    const before = caseChangeCount();
    for (const row of timelineInputs) {
        row.bolusMg = 0;
        row.perfRate = null;
    }
    setTargets([]);
    clearTimelineGrid();
    resetChartZoom(pkChart);
    updateSimulation();
    if (caseChangeCount() !== before) {
        showUndoNotice(t('notices.reset'), { shownMs: RESET_NOTICE_MS });
    }
}

function minutesText(times) {
    return times.map((time) => `${formatNumber(time)} min`).join(', ');
}

// A new resolution keeps every entry whose time is a point of the new
// timeline, as entered; those that have none are named, one Undo away.
export function rebuildTimeline() {
    const { rows, dropped } = rowsOnNewTimeline(timelineInputs, timerMin, timespanCount);
    setTargets([]);
    replaceTimeline(rows);
    if (dropped.length > 0) {
        const key = dropped.length === 1 ? 'notices.dropped_one' : 'notices.dropped_many';
        showUndoNotice(t(key, { count: formatNumber(dropped.length), times: minutesText(dropped) }));
    }
}

function replaceTimeline(rows) {
    timelineInputs = rows;
    keystrokeViews.forgetCost();
    showTimelineLabels(pkChart, timelineInputs);
    resetChartZoom(pkChart);
    renderTimelineGrid(timelineInputs);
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

// Past this length a timeline's times can no longer all be told apart.
const longestInterval = (count) => Math.floor(MAX_CASE_DURATION_MIN / count);

function commitTimer(field) {
    const text = field.value;
    const next = readPositiveInt(field, timerMin, longestInterval(timespanCount));
    field.value = formatNumber(next);
    showResolutionNote('patient.timer_label', commitChange(text, next), next);
    commitResolution(next, timespanCount);
}

function commitTimespan(field) {
    const text = field.value;
    const next = readPositiveInt(field, timespanCount, Math.min(MAX_TIMESPAN_COUNT, longestInterval(timerMin)));
    field.value = formatNumber(next);
    showResolutionNote('patient.timespan_label', commitChange(text, next), next);
    commitResolution(timerMin, next);
}

// The unit the case on screen was last simulated in: the selector may
// already show another one while the user is asked what it means for the
// rates.
function unitInForce() {
    return lastSimulation ? lastSimulation.infusionUnit : readUnit();
}

// The rate a unit change is explained with: the first that gives a dose.
function firstRate() {
    const rates = timelineInputs.map((row) => row.perfRate).filter(hasRateEntry);
    if (rates.length === 0) {
        return null;
    }
    return rates.find((rate) => typeof rate === 'number' && rate > 0) ?? rates[0];
}

// One recompute, so one undo step whether the rates were converted or not.
function changeUnit(unit, convert) {
    const from = unitInForce();
    if (convert && unit !== from) {
        timelineInputs.splice(0, timelineInputs.length, ...convertRowRates(timelineInputs, from, unit, readWeight()));
    }
    setFieldText('infusionUnitSelect', unit);
    updateSimulation();
}

function updateDynamicLabels() {
    showTimelineDuration(timerMin * timespanCount);
}

// ---------------------------------------------------------------- the case as a whole

// The whole working case as plain data: what a case file, an undo step and
// the recovery copy keep. Only entries made by the user are listed.
function captureCase() {
    return {
        patientName: fieldText('patientName'),
        weightText: fieldText('patientWeight'),
        infusionUnit: readUnit(),
        mode: currentMode,
        models: Object.fromEntries(MODEL_LIST.map((entry) => [entry.field, isModelSelected(entry.checkboxId)])),
        interval: timerMin,
        count: timespanCount,
        entries: entriesOfRows(scheduledRows),
        ...targetsOfCase(),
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
    setTargets(record.targets);
    replaceTimeline(rowsOfCase(record));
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

function triggerExport() {
    if (!currentSimulationData) {
        updateSimulation();
    }
    const patientInfo = { name: fieldText('patientName'), weight: readWeight(), infusionUnit: readUnit() };
    exportSimulationToCSV(currentSimulationData, patientInfo);
}

// ---------------------------------------------------------------- start-up

function wireLanguageSelector() {
    const select = byId('selectLang');
    if (!select) {
        return;
    }
    select.value = getCurrentLang();
    select.addEventListener('change', async () => {
        await initI18n(select.value);
        showVersion();
        fitToolbar();
        renderTimelineGrid(timelineInputs);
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
    select.addEventListener('change', () => {
        applyTheme(select.value);
        refreshChartTheme(pkChart, currentMode);
    });
}

function wireResolutionFields() {
    for (const [id, value, commit] of [
        ['timerInput', timerMin, commitTimer],
        ['timespanInput', timespanCount, commitTimespan],
    ]) {
        const field = byId(id);
        if (field) {
            field.value = formatNumber(value);
            enforceIntegerInput(field);
            wireCommit(field, commit);
        }
    }
}

function wireRemainingControls() {
    wireTimelineGrid({ onTyped: noteKeystroke, onPasted: updateSimulation });
    on('btnEsk', 'click', () => setMode(MODES.ESKETAMINE));
    on('btnRac', 'click', () => setMode(MODES.RACEMIQUE));
    for (const id of ['patientName', 'patientWeight']) {
        // No recompute on change: the keys asked for it already, and one run
        // as the field is left would meet the next field's first keys.
        on(id, 'input', (event) => noteKeystroke(event.target));
    }
    for (const id of MODEL_LIST.map((entry) => entry.checkboxId)) {
        on(id, 'input', updateSimulation);
        on(id, 'change', updateSimulation);
    }
    initUnitChange({ unitInForce, firstRate, weightKg: readWeight, changeUnit });
    on('btnRaz', 'click', resetDoses);
    on('btnExportCSVNav', 'click', triggerExport);
    on('btnExportCSV', 'click', triggerExport);
}

async function startApp() {
    applyTheme(getStoredTheme());
    await initI18n();
    // From here on nothing waits: no user event is handled before the chart
    // exists and the first simulation has run.
    showVersion();
    initToolbarFit();
    wireLanguageSelector();
    wireThemeSelector();
    wireResolutionFields();
    pkChart = initChart(byId('pkChart'), timelineInputs, currentMode);
    attachScheduleStrip(pkChart, byId('scheduleStrip'));
    followMotionPreference((reduced) => setChartMotion(pkChart, reduced));
    renderTimelineGrid(timelineInputs);
    updateDynamicLabels();
    initCalculatorUI();
    initHelpPanel();
    initAboutPanel();
    styleTableColumns();
    wireRemainingControls();
    initReferenceCase({ captureCase, changed: updateSimulation });
    initSummaryCopy(flushSimulation);
    updateSimulation();
    initCaseControls({ captureCase, applyCase });
    initTargetList(updateSimulation);
    initTargetPlanner({ captureCase, applyCase });
    initInfusionDialog({ captureCase, applyCase });
    initSaveNotice();
    initUndoNotice();
    document.addEventListener('keydown', keystrokeViews.postpone, true);
    document.addEventListener('pointerdown', keystrokeViews.postpone, true);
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
