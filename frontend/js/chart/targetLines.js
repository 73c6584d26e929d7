// The planned targets on the chart: each one a dashed horizontal line in its
// model's colour over its range of points. A chart plug-in draws them after
// the curves at every render, from the scales of that moment, so they follow
// the zoom and never animate. The chart keeps them as plain options
// (plugins.targetLines.segments: { color, value, from, to }, from and to as
// point indices), which a copy of the chart for paper takes over as they are.
import { MODEL_LIST } from '../engine/models.js';

export const TARGET_LINE_DASH = Object.freeze([8, 5]);
const LINE_WIDTH = 2;

export const targetLinesPlugin = Object.freeze({
    id: 'targetLines',
    defaults: { segments: [] },
    afterDatasetsDraw(chart, _args, options) {
        const segments = options && options.segments;
        const { x, y } = chart.scales;
        if (!segments || segments.length === 0 || !x || !y || !chart.chartArea) {
            return;
        }
        const area = chart.chartArea;
        const context = chart.ctx;
        context.save();
        context.beginPath();
        context.rect(area.left, area.top, area.right - area.left, area.bottom - area.top);
        context.clip();
        context.setLineDash(TARGET_LINE_DASH);
        context.lineWidth = LINE_WIDTH;
        for (const segment of segments) {
            const level = y.getPixelForValue(segment.value);
            context.strokeStyle = segment.color;
            context.beginPath();
            context.moveTo(x.getPixelForValue(segment.from), level);
            context.lineTo(x.getPixelForValue(segment.to), level);
            context.stroke();
        }
        context.restore();
    },
});

let registered = false;

/** Makes every chart of the page able to draw target lines (once). */
export function registerTargetLines(ChartClass = typeof Chart === 'undefined' ? null : Chart) {
    if (ChartClass && !registered) {
        ChartClass.register(targetLinesPlugin);
        registered = true;
    }
}

/**
 * The drawable lines of `targets` ({ model, target, from, to }, minutes) on a
 * timeline of `rows`: a target whose range names no points is left out.
 */
export function targetLineSegments(targets, rows) {
    const indexOf = new Map(rows.map((row, index) => [row.time, index]));
    const segments = [];
    for (const target of targets) {
        const entry = MODEL_LIST.find((item) => item.field === target.model);
        const from = indexOf.get(target.from);
        const to = indexOf.get(target.to);
        if (entry && from !== undefined && to !== undefined) {
            segments.push({ color: entry.model.color, value: target.target, from, to });
        }
    }
    return segments;
}

/** The lines the chart draws from its next render on. */
export function showTargetLines(chart, targets, rows) {
    if (chart) {
        registerTargetLines();
        chart.options.plugins.targetLines = { segments: targetLineSegments(targets, rows) };
    }
}

/** The lines of the chart on screen, for a copy of it. */
export function chartTargetLines(chart) {
    const own = chart && chart.config && chart.config.options.plugins && chart.config.options.plugins.targetLines;
    return { segments: own && Array.isArray(own.segments) ? own.segments.map((segment) => ({ ...segment })) : [] };
}
