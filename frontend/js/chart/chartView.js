// The concentration chart on the page: its set-up, its colours from the
// theme in force, and the curves of each simulation. The Y scale and the
// effect bands are chartManager's; zoom and pan are chartZoom's.

import { CLINICAL_THRESHOLDS, formatNumber } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import {
    reuseLabelMeasurements,
    shareAnimationSettings,
    updateChartAnnotations,
    zoneLabelFitting,
} from '../chartManager.js';
import { attachZoomControls, ruleYMax, zoomPluginOptions } from './chartZoom.js';
import { referenceDatasets } from './referenceCurves.js';
import { pointMarkers, withPointMarkers } from './pointMarkers.js';
import { applyChartScale, reapplyChartScale } from './chartScale.js';
import { attachTooltipKeys, tooltipOptions } from './chartTooltip.js';

// The update mode of a chart already in motion: no animation of its own, so
// the library carries each moving value on over the time its motion has left.
const CONTINUED_UPDATE = 'continued';

function readPaletteRole(role) {
    return getComputedStyle(document.documentElement).getPropertyValue(`--${role}`).trim();
}

// The library's own grey for tick labels, which every theme keeps but the
// high-contrast one, whose palette names a colour of its own.
const LIBRARY_TICK_COLOR = '#666';

function readChartColors() {
    return {
        grid: readPaletteRole('chart-grid'),
        text: readPaletteRole('chart-text'),
        legend: readPaletteRole('chart-legend'),
        ticks: readPaletteRole('chart-ticks') || LIBRARY_TICK_COLOR,
    };
}

export function buildCategoryLabels(rows) {
    return rows.map((row) => `${formatNumber(row.time)}'`);
}

/** The theme's chart colours as the screen draws them: { grid, text, legend, ticks }. */
export function chartColorsInForce() {
    return readChartColors();
}

// A tick colour only where one is given: the copies keep the library's grey.
function ticksOf(colors) {
    return colors.ticks ? { ticks: { color: colors.ticks } } : {};
}

/**
 * The chart's options as every drawing of it has them, on screen and off:
 * axes from zero to `view` ({ x: { min, max }, y: { min, max } }, any left
 * out), their titles, the `colors` of axis titles, grid, legend and ticks
 * ({ text, grid, legend, ticks? }) and the zone bands `annotations`.
 */
export function chartOptions(colors, { view = {}, annotations = {} } = {}) {
    return {
        scales: {
            y: {
                beginAtZero: true,
                ...view.y,
                title: { display: true, text: 'Cp (ng/mL)', color: colors.text },
                grid: { color: colors.grid },
                ...ticksOf(colors),
            },
            x: {
                ...view.x,
                title: { display: true, text: 'Temps (minutes)', color: colors.text },
                grid: { color: colors.grid },
                ...ticksOf(colors),
            },
        },
        plugins: {
            legend: { labels: { color: colors.legend } },
            annotation: { annotations },
        },
    };
}

/** The chart on `canvas` for these rows and mode, or null without the charting library. */
export function initChart(canvas, rows, mode) {
    // Without the charting library the rest of the workspace still works.
    if (!canvas || typeof Chart === 'undefined') {
        return null;
    }
    shareAnimationSettings(Chart);
    reuseLabelMeasurements(Chart);
    const colors = readChartColors();
    const options = chartOptions(colors, { view: { y: { max: CLINICAL_THRESHOLDS[mode].maxScale } } });
    const chart = new Chart(canvas.getContext('2d'), {
        type: 'line',
        data: { labels: buildCategoryLabels(rows), datasets: [] },
        options: {
            responsive: true,
            maintainAspectRatio: false,
            ...options,
            plugins: { ...options.plugins, zoom: zoomPluginOptions(), tooltip: tooltipOptions() },
            transitions: {
                [CONTINUED_UPDATE]: { animation: { duration: 0 } },
            },
        },
        plugins: [zoneLabelFitting, pointMarkers],
    });
    attachZoomControls(chart);
    attachTooltipKeys(chart);
    return chart;
}

export function refreshChartTheme(chart, mode) {
    if (!chart) {
        return;
    }
    const colors = readChartColors();
    const { x, y } = chart.options.scales;
    y.title.color = colors.text;
    y.grid.color = colors.grid;
    x.title.color = colors.text;
    x.grid.color = colors.grid;
    y.ticks.color = colors.ticks;
    x.ticks.color = colors.ticks;
    chart.options.plugins.legend.labels.color = colors.legend;
    updateChartAnnotations(chart, mode, ruleYMax(chart));
    reapplyChartScale(chart, { mode, color: colors.text });
    chart.update();
}

function buildDatasets(results) {
    const datasets = [];
    for (const { model, field } of MODEL_LIST) {
        const series = results[field];
        if (series) {
            datasets.push(
                withPointMarkers({
                    label: model.name,
                    data: series.map((point) => point.cp),
                    borderColor: model.color,
                    borderWidth: 3,
                    tension: 0.2,
                }),
            );
        }
    }
    return datasets;
}

/**
 * Every curve of a snapshot as the chart draws it: each ticked model's, then
 * its reference's, if any.
 */
export function snapshotDatasets(snapshot) {
    const { data, models, reference, mode } = snapshot;
    return [...buildDatasets(data), ...referenceDatasets(data.timeline, models, reference, mode)];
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

// After keystrokes, the chart is only touched when its curves changed (a
// name, or a dose that moves no curve, leaves it alone), and then shows the
// new curves at once: a second of animation frames after every key kept the
// page too busy to take the next key in time on a slow machine. Every other
// change (a mode, a model, a unit, a language, a new timeline, a reset)
// redraws with the library's animation; one that arrives while the curves are
// still moving carries them on from where they are, ending with the motion
// under way instead of starting another second of frames.
//
// `snapshot` is the simulation shown (engine/simulation.js), its curves those
// of snapshotDatasets; `scale` the Y scale chosen (chartScale.js). Says
// whether the chart was redrawn.
export function showCurves(chart, snapshot, { keystrokes, scale = 'whole' }) {
    if (!chart) {
        return false;
    }
    const { data, mode } = snapshot;
    const datasets = snapshotDatasets(snapshot);
    if (keystrokes && sameCurves(chart.data.datasets, datasets)) {
        return false;
    }
    chart.data.datasets = keystrokes ? updatedInPlace(chart, datasets) : datasets;
    const bolusAt = data.timeline.map((event) => event.bolusMg > 0);
    applyChartScale(chart, { scale, mode, bolusAt, color: chart.options.scales.y.title.color });
    if (keystrokes) {
        // A motion still under way would carry on towards the old curves.
        chart.stop();
        chart.update('none');
        return true;
    }
    const moving = typeof Chart !== 'undefined' && Chart.animator && Chart.animator.running(chart);
    chart.update(moving ? CONTINUED_UPDATE : undefined);
    return true;
}

// A keystroke's curves go into the datasets already drawn where the same
// curve is there: the library keeps their points instead of building every
// point again. Like new datasets, they are all shown, a curve hidden from
// the legend too.
function updatedInPlace(chart, next) {
    const shown = chart.data.datasets;
    return next.map((dataset, i) => {
        const before = shown[i];
        if (!before || before.label !== dataset.label) {
            return dataset;
        }
        for (const key of Object.keys(before)) {
            if (!(key in dataset)) {
                delete before[key];
            }
        }
        chart.setDatasetVisibility(i, true);
        return Object.assign(before, dataset);
    });
}

/**
 * With `reduced`, every change reaches the chart in one frame: no animation of
 * the curves or of the bands (whose plug-in takes the chart's setting), and a
 * motion under way ends at once where it was going. Otherwise the library's
 * animations as set up.
 */
export function setChartMotion(chart, reduced) {
    if (!chart) {
        return;
    }
    const options = chart.config.options;
    if (!reduced) {
        delete options.animation;
        return;
    }
    options.animation = false;
    if (typeof Chart !== 'undefined' && Chart.animator && Chart.animator.running(chart)) {
        chart.stop();
        chart.update('none');
    }
}

/** New labels for a new timeline; the next recompute draws them. */
export function showTimelineLabels(chart, rows) {
    if (chart) {
        chart.data.labels = buildCategoryLabels(rows);
    }
}
