// The simulator controller: starts the workspace, sends each input to the
// working case (case/workingCase.js), and on every change simulates it
// (engine/simulation.js) and hands the snapshot to its views: the chart, the
// timeline grid, the dose marks and the control table. It holds no case of
// its own.

import { MODES, formatNumber, hasRateEntry } from './pkCore.js';
import { MODEL_LIST } from './engine/models.js';
import { simulate } from './engine/simulation.js';
import * as workingCase from './case/workingCase.js';
import { getCurrentLang, initI18n, t } from './i18n.js';
import { LANGUAGES } from './text/languages.js';
import { initCalculatorUI } from './calculator.js';
import { exportSimulationToCSV } from './csvExport.js';
import { initCaseControls } from './case/caseControls.js';
import { caseChangeCount, noteCaseChange, noteTyping } from './case/undoSteps.js';
import { entriesOfRows, rowsOfCase, rowsOnNewTimeline } from './case/caseRows.js';
import { initChart, refreshChartTheme, setChartMotion, showCurves, showTimelineLabels } from './chart/chartView.js';
import { resetChartZoom } from './chart/chartZoom.js';
import { describeChart } from './chart/chartText.js';
import { chartFrameOf, initChartImage } from './chart/chartImage.js';
import { chartWindowOf } from './chart/chartSnapshot.js';
import { initPrintReport } from './reports/printReport.js';
import { initPumpSheet } from './reports/pumpSheet.js';
import { applyTheme, getStoredTheme } from './workspace/themes.js';
import { showBusy, showModeButtons, showResolutionNote, showWeightFallback, showWeightWarning } from './workspace/controls.js';
import { byId, on, setFieldText } from './workspace/dom.js';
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
import { initReferenceCase, referenceInfoText, showReferenceState } from './case/referenceCase.js';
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
import { describeTarget, initTargetList, showTargets } from './workspace/targetList.js';
import { attachScheduleStrip, showScheduleStrip } from './chart/scheduleStrip.js';
import { initSyringeFields, showSyringeFields } from './workspace/syringeFields.js';
import { showRateTips } from './workspace/syringeViews.js';
import { initChartScaleSelect, reapplyChartScale } from './chart/chartScale.js';
import { showTooltipCase } from './chart/chartTooltip.js';
import { initDecrementLevelField, showDecrementDefault, showDecrementLevelField } from './workspace/decrementLevelField.js';

const MAX_TIMESPAN_COUNT = 500;

let pkChart = null;
// The Y scale chosen beside the chart (chart/chartScale.js).
let chartScale = 'whole';
// The simulation of the working case as it is now (engine/simulation.js):
// what every view shows.
let snapshot = simulateWorkingCase();

// The working case beside its reference, if one is pinned.
function simulateWorkingCase() {
    return simulate(workingCase.workingCase(), workingCase.referenceCase());
}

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

// The working case simulated; then the case notes the change (undo, the kept
// copy). Cheap at any length of timeline, so it runs on every keystroke.
function simulateCase() {
    snapshot = simulateWorkingCase();
    noteCaseChange();
    followCaseChanges();
}

// Each view shows a snapshot whole, from it alone; the chart is told whether
// the keys asked for it (it does not animate then) and says whether it drew.
let redrewChart = false;
const chartView = {
    show(shown, { keystrokes }) {
        const { data, mode } = shown;
        redrewChart = showCurves(pkChart, shown, { keystrokes, scale: chartScale });
        showScheduleStrip(pkChart, data.timeline, shown.infusionUnit, shown.syringe);
        showTooltipCase(pkChart, { mode, timeline: data.timeline, unit: shown.infusionUnit });
        describeChart(byId('pkChart'), data, { targets: shown.targets.map(describeTarget), reference: referenceInfoText(shown.reference, mode) });
    },
};

// A new Y scale: the whole case again, drawn with it.
function showChartScale(scale) {
    chartScale = scale;
    if (pkChart) {
        resetChartZoom(pkChart);
        reapplyChartScale(pkChart, { scale });
        pkChart.update();
    }
}

// The views of a snapshot, in the order the eye meets them.
const VIEWS = [
    { show: (shown) => showWeightWarning(shown.weightKg) },
    { show: (shown) => showWeightFallback(shown.record.weightText) },
    { show: (shown) => showTargets(pkChart, shown.targets, shown.entered) },
    chartView,
    { show: (shown, { keystrokes }) => updateTimelineGridStyles(shown.entered, { keystrokes }) },
    { show: (shown) => showDoseMarks(gridFields(), shown.entered, shown.marks) },
    { show: (shown) => renderDataTable(shown.data, shown.syringe) },
    { show: (shown) => showRateTips(gridFields().perfRate, shown) },
    { show: showReferenceState },
    { show: showDecrementDefault },
    { show: showCaseSummary },
];

// Every view of the last simulation. Says whether the chart was redrawn.
function showSimulation({ keystrokes }) {
    keystrokeViews.cancel();
    redrewChart = false;
    for (const view of VIEWS) {
        view.show(snapshot, { keystrokes });
    }
    showBusy(false);
    return redrewChart;
}

// A keystroke simulates the case at once and asks for its views (costly to
// show), which follow once for however many keys arrived.
const keystrokeViews = createKeystrokeSchedule(() => showSimulation({ keystrokes: true }));

// The keystroke's field, for undo: one visit to a field is one step.
function noteKeystroke(field) {
    if (field.id === 'patientName') {
        workingCase.setPatientName(field.value);
    } else if (field.id === 'patientWeight') {
        workingCase.setWeightText(field.value);
    }
    typedIn(field);
}

// A keystroke in a field whose value the case already holds.
function typedIn(field) {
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
    workingCase.setMode(mode);
    resetChartZoom(pkChart);
    showModeButtons(mode);
}

const RESET_NOTICE_MS = 10000;

// Reset clears at once; what it cleared stays one Undo away, and says so.
function resetDoses() {
    const before = caseChangeCount();
    workingCase.setEntries([]);
    workingCase.setTargets([]);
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
export function rebuildTimeline(interval, count) {
    const { rows, dropped } = rowsOnNewTimeline(snapshot.entered, interval, count);
    workingCase.setResolution(interval, count, entriesOfRows(rows));
    workingCase.setTargets([]);
    showTimeline();
    if (dropped.length > 0) {
        const key = dropped.length === 1 ? 'notices.dropped_one' : 'notices.dropped_many';
        showUndoNotice(t(key, { count: formatNumber(dropped.length), times: minutesText(dropped) }));
    }
}

// A timeline of other points: built again from the working case's rows.
function showTimeline() {
    const rows = rowsOfCase(workingCase.workingCase());
    keystrokeViews.forgetCost();
    showTimelineLabels(pkChart, rows);
    resetChartZoom(pkChart);
    renderTimelineGrid(rows);
    updateDynamicLabels();
    updateSimulation();
}

// A commit that leaves both values as they were ("05" for 5, an emptied
// field) only rewrites the field: rebuilding would throw away every dose for
// a timeline identical to the one on screen.
function commitResolution(nextTimer, nextCount) {
    const { interval, count } = workingCase.workingCase();
    if (nextTimer !== interval || nextCount !== count) {
        rebuildTimeline(nextTimer, nextCount);
    }
}

// Past this length a timeline's times can no longer all be told apart.
const longestInterval = (count) => Math.floor(MAX_CASE_DURATION_MIN / count);

function commitTimer(field) {
    const { interval, count } = workingCase.workingCase();
    const text = field.value;
    const next = readPositiveInt(field, interval, longestInterval(count));
    field.value = formatNumber(next);
    showResolutionNote('patient.timer_label', commitChange(text, next), next);
    commitResolution(next, count);
}

function commitTimespan(field) {
    const { interval, count } = workingCase.workingCase();
    const text = field.value;
    const next = readPositiveInt(field, count, Math.min(MAX_TIMESPAN_COUNT, longestInterval(interval)));
    field.value = formatNumber(next);
    showResolutionNote('patient.timespan_label', commitChange(text, next), next);
    commitResolution(interval, next);
}

// The unit of the working case: the selector may already show another one
// while the user is asked what it means for the rates.
function unitInForce() {
    return snapshot.infusionUnit;
}

// The rate a unit change is explained with: the first that gives a dose.
function firstRate() {
    const rates = snapshot.entered.map((row) => row.perfRate).filter(hasRateEntry);
    if (rates.length === 0) {
        return null;
    }
    return rates.find((rate) => typeof rate === 'number' && rate > 0) ?? rates[0];
}

// One recompute, so one undo step whether the rates were converted or not.
function changeUnit(unit, convert) {
    const from = unitInForce();
    if (convert && unit !== from) {
        workingCase.setEntries(entriesOfRows(convertRowRates(snapshot.entered, from, unit, snapshot.weightKg)));
    }
    workingCase.setUnit(unit);
    setFieldText('infusionUnitSelect', unit);
    updateSimulation();
}

function updateDynamicLabels() {
    const { interval, count } = workingCase.workingCase();
    showTimelineDuration(interval * count);
}

// ---------------------------------------------------------------- the case as a whole

// The whole working case as plain data: what a case file, an undo step and
// the recovery copy keep. Only the entries that ran are listed: what is no
// dose is not kept.
function captureCase() {
    return workingCase.copyOfCase(snapshot.record);
}

// Writes the working case into the controls that show it.
function showCaseControls(record) {
    setFieldText('patientName', record.patientName);
    setFieldText('patientWeight', record.weightText);
    setFieldText('infusionUnitSelect', record.infusionUnit);
    for (const entry of MODEL_LIST) {
        const box = byId(entry.checkboxId);
        if (box) {
            box.checked = record.models[entry.field] !== false;
        }
    }
    setFieldText('timerInput', formatNumber(record.interval));
    setFieldText('timespanInput', formatNumber(record.count));
    showSyringeFields(record);
    showDecrementLevelField(record);
}

// Makes a case record the working case exactly: controls, resolution, every
// entry, then one recompute.
function applyCase(record) {
    workingCase.replaceCase(record);
    showCaseControls(workingCase.workingCase());
    showMode(record.mode);
    showTimeline();
}

// What the printed report and the chart image show: the case of this moment,
// and of the screen only what the user set on the chart, as plain values.
function reportState() {
    flushSimulation();
    return {
        snapshot,
        chartWindow: chartWindowOf(pkChart),
        chartFrame: chartFrameOf(pkChart),
        simulationData: snapshot.data,
        patientName: snapshot.record.patientName,
        weight: snapshot.weightKg,
        infusionUnit: snapshot.infusionUnit,
        mode: snapshot.mode,
    };
}

function triggerExport() {
    const patientInfo = { name: snapshot.record.patientName, weight: snapshot.weightKg, infusionUnit: snapshot.infusionUnit };
    exportSimulationToCSV(snapshot.data, patientInfo);
}

// ---------------------------------------------------------------- start-up

function wireLanguageSelector() {
    const select = byId('selectLang');
    if (!select) {
        return;
    }
    select.replaceChildren(...LANGUAGES.map(({ code, label }) => Object.assign(document.createElement('option'), { value: code, textContent: label })));
    select.value = getCurrentLang();
    select.addEventListener('change', async () => {
        await initI18n(select.value);
        showVersion();
        fitToolbar();
        renderTimelineGrid(snapshot.entered);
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
        refreshChartTheme(pkChart, workingCase.workingCase().mode);
    });
}

function wireResolutionFields() {
    const { interval, count } = workingCase.workingCase();
    for (const [id, value, commit] of [
        ['timerInput', interval, commitTimer],
        ['timespanInput', count, commitTimespan],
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
    wireTimelineGrid({ setEntry: workingCase.setEntry, onTyped: noteKeystroke, onPasted: updateSimulation });
    on('btnEsk', 'click', () => setMode(MODES.ESKETAMINE));
    on('btnRac', 'click', () => setMode(MODES.RACEMIQUE));
    for (const id of ['patientName', 'patientWeight']) {
        // No recompute on change: the keys asked for it already, and one run
        // as the field is left would meet the next field's first keys.
        on(id, 'input', (event) => noteKeystroke(event.target));
    }
    for (const { field, checkboxId } of MODEL_LIST) {
        const ticked = (event) => {
            workingCase.setModel(field, event.target.checked);
            updateSimulation();
        };
        on(checkboxId, 'input', ticked);
        on(checkboxId, 'change', ticked);
    }
    initSyringeFields({ setSyringe: workingCase.setSyringe, setStartClock: workingCase.setStartClock, typedIn });
    initDecrementLevelField(noteKeystroke);
    initUnitChange({ unitInForce, firstRate, weightKg: () => snapshot.weightKg, changeUnit });
    on('btnRaz', 'click', resetDoses);
    on('btnExportCSVNav', 'click', triggerExport);
    on('btnExportCSV', 'click', triggerExport);
}

async function startApp() {
    try {
        applyTheme(getStoredTheme());
        await initI18n();
    } finally {
        document.documentElement.removeAttribute('data-starting');
    }
    // From here on nothing waits: no user event is handled before the chart
    // exists and the first simulation has run.
    showVersion();
    initToolbarFit();
    wireLanguageSelector();
    wireThemeSelector();
    wireResolutionFields();
    showCaseControls(workingCase.workingCase());
    pkChart = initChart(byId('pkChart'), snapshot.entered, snapshot.mode);
    attachScheduleStrip(pkChart, byId('scheduleStrip'));
    chartScale = initChartScaleSelect(showChartScale);
    followMotionPreference((reduced) => setChartMotion(pkChart, reduced));
    renderTimelineGrid(snapshot.entered);
    updateDynamicLabels();
    initCalculatorUI();
    initHelpPanel();
    initAboutPanel();
    styleTableColumns();
    wireRemainingControls();
    initReferenceCase({ captureCase, changed: updateSimulation });
    initSummaryCopy(() => {
        flushSimulation();
        return snapshot;
    });
    updateSimulation();
    initCaseControls({ captureCase, applyCase });
    initTargetList((index) => {
        workingCase.setTargets(workingCase.targetsOfWorkingCase().filter((_, i) => i !== index));
        updateSimulation();
    });
    initTargetPlanner({ captureCase, applyCase });
    initInfusionDialog({ captureCase, applyCase });
    initSaveNotice();
    initUndoNotice();
    document.addEventListener('keydown', keystrokeViews.postpone, true);
    document.addEventListener('pointerdown', keystrokeViews.postpone, true);
    initPrintReport(reportState);
    initPumpSheet(reportState);
    initChartImage(reportState);
}

if (typeof document !== 'undefined') {
    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', startApp);
    } else {
        startApp();
    }
}
