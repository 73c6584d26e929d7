// The chart's Y scale, as the user chooses it beside the chart and the next
// start remembers: `whole`, the axis rule over every value; `fit`, the same
// rule over the values away from the instant of each bolus, so that an
// infusion's plateau fills the chart and a bolus's peak, drawn clipped at the
// top, has its value written beside it; `log`, a logarithmic axis from
// 1 ng/mL up to the rule's maximum, zero values on the floor. Zoom, pan and
// the double-click back work on each, from the maximum of the choice in force.

import { computeYMax, updateChartAnnotations } from '../chartManager.js';
import { readStored, writeStored } from '../case/storage.js';
import { applyYScaleRule, ruleYMax } from './chartZoom.js';
import { formatNumber } from '../pkCore.js';

export const CHART_SCALES = Object.freeze(['whole', 'fit', 'log']);
export const CHART_SCALE_STORAGE_KEY = 'zavrek_chart_scale';
export const CHART_SCALE_SELECT_ID = 'selectChartScale';
export const LOG_FLOOR_NG_ML = 1;

/** The stored choice; `whole` when none (or an unknown one) is stored. */
export function getStoredChartScale() {
    const stored = readStored(CHART_SCALE_STORAGE_KEY);
    return CHART_SCALES.includes(stored) ? stored : 'whole';
}

// What the chart was last drawn with, so a theme change or a new choice can
// draw it again without a new simulation.
const shownWith = new WeakMap();

function scaleOf(chart) {
    return (shownWith.get(chart) || {}).scale || 'whole';
}

/**
 * The axis rule's maximum over the values of `datasets` at the points that
 * carry no bolus (`bolusAt[i]` true where one does): from one interval after
 * each bolus on, the curve is in the fit.
 */
export function fitYMax(datasets, bolusAt) {
    return computeYMax(datasets.map((dataset) => ({ data: dataset.data.map((value, i) => (bolusAt[i] ? 0 : value)) })));
}

/**
 * The value of each point drawn above `yMax`, the top of a fitted axis,
 * beside it: the highest of `datasets` there, once per point, written in `color`.
 */
export function peakMarksOf(datasets, yMax, color) {
    const marks = {};
    const points = new Map();
    for (const dataset of datasets) {
        dataset.data.forEach((value, i) => {
            if (value > yMax && !(points.get(i) >= value)) {
                points.set(i, value);
            }
        });
    }
    for (const [i, value] of points) {
        marks[`peak_${i}`] = {
            type: 'label',
            xValue: i,
            yValue: yMax,
            xAdjust: 6,
            yAdjust: 10,
            position: { x: 'start', y: 'start' },
            content: `${formatNumber(Math.round(value))} ng/mL`,
            color,
            font: { size: 11, weight: 'bold' },
            drawTime: 'afterDatasetsDraw',
        };
    }
    return marks;
}

// A logarithmic axis starts at its floor unless zoomed to a window of its own.
function logFloor(scale) {
    if (scale.options.min === undefined) {
        scale.min = LOG_FLOOR_NG_ML;
    }
}

/** The Y-axis options of a scale: its type and, on a log axis, its floor. */
export function yAxisOptionsOf(scale) {
    return scale === 'log' ? { type: 'logarithmic', afterDataLimits: logFloor } : { type: 'linear', afterDataLimits: undefined };
}

/**
 * Sets the chart's Y axis for `scale` after the axis rule has run
 * (adjustChartYScale): its type, its maximum and the bands cut at it, and on
 * a fitted axis the clipped peaks' values. `bolusAt` marks the points that
 * carry a bolus; `color` writes the peaks' values. Does not redraw.
 */
export function applyChartScale(chart, { scale, mode, bolusAt, color }) {
    if (!chart) {
        return;
    }
    shownWith.set(chart, { scale, mode, bolusAt, color });
    const y = chart.options.scales.y;
    Object.assign(y, yAxisOptionsOf(scale));
    const limits = chart.options.plugins.zoom && chart.options.plugins.zoom.limits;
    if (limits && limits.y) {
        limits.y.min = scale === 'log' ? LOG_FLOOR_NG_ML : 0;
    }
    const datasets = chart.data.datasets;
    const yMax = scale === 'fit' ? fitYMax(datasets, bolusAt) : computeYMax(datasets);
    applyYScaleRule(chart, yMax);
    updateChartAnnotations(chart, mode, yMax);
    addPeakMarks(chart);
}

/** The chart drawn again as last shown but for `changes` (a scale, a mode, a colour). Does not redraw. */
export function reapplyChartScale(chart, changes = {}) {
    const shown = chart && shownWith.get(chart);
    if (shown) {
        applyChartScale(chart, { ...shown, ...changes });
    }
}

/** The clipped peaks' values of a fitted chart, again after its bands were rebuilt. */
export function addPeakMarks(chart) {
    const shown = shownWith.get(chart);
    if (!shown || shown.scale !== 'fit') {
        return;
    }
    Object.assign(chart.options.plugins.annotation.annotations, peakMarkAnnotations(chart));
}

/** The clipped peaks' values of the chart as shown; none unless fitted. */
export function peakMarkAnnotations(chart, color) {
    const shown = shownWith.get(chart);
    if (!shown || shown.scale !== 'fit') {
        return {};
    }
    return peakMarksOf(chart.data.datasets, ruleYMax(chart), color || shown.color);
}

/** The scale the chart is drawn with. */
export function chartScaleOf(chart) {
    return scaleOf(chart);
}

/**
 * Wires the selector: set to the stored choice; each choice is remembered
 * and `onChoice(scale)` draws the chart with it.
 */
export function initChartScaleSelect(onChoice) {
    const select = document.getElementById(CHART_SCALE_SELECT_ID);
    const stored = getStoredChartScale();
    if (select) {
        select.value = stored;
        select.addEventListener('change', () => {
            const scale = CHART_SCALES.includes(select.value) ? select.value : 'whole';
            writeStored(CHART_SCALE_STORAGE_KEY, scale);
            onChoice(scale);
        });
    }
    return stored;
}
