// The schedule strip under the chart: on the chart's own time axis, the rate
// in force as steps (each interval drawn at the rate that acts over it, the
// one in force at its end point) and each bolus as a bar with its mg written
// on it. It is drawn from the timeline events of the last simulation, again
// whenever the chart draws another window or size (zoom, pan, resize) from
// its first frame on, without animation. The same drawing serves the printed
// report.
import { INFUSION_UNITS, formatNumber } from '../pkCore.js';
import { SHORT_UNIT_NAMES } from '../engine/rateUnits.js';
import { t } from '../i18n.js';
import { mlText } from '../engine/syringe.js';

export const STRIP_HEIGHT = 56;
const LABEL_BAND = 14;
const BOLUS_WIDTH = 3;
const FONT = '10px system-ui, sans-serif';
const RATE_COLOR = '#00b8db';
const RATE_FILL = 'rgba(0, 184, 219, 0.25)';
const BOLUS_COLOR = '#fe9a00';
// Short unit names: the strip has room for no more.
const UNIT_NAMES = SHORT_UNIT_NAMES;

/**
 * The strip's highest rate as written beside it, within `room` pixels as
 * `measure(text)` gives them: as entered when it fits, otherwise to fewer
 * significant digits and marked "≈". A planned rate carries every digit the
 * pump's step gives (0.5428571428571428), and cut off at the canvas's edge
 * it read as another figure.
 */
export function fittedRateText(rate, measure, room) {
    const exact = formatNumber(rate);
    if (measure(exact) <= room) {
        return exact;
    }
    for (let digits = 6; digits > 1; digits--) {
        const text = `≈${formatNumber(Number(rate.toPrecision(digits)))}`;
        if (measure(text) <= room) {
            return text;
        }
    }
    return `≈${formatNumber(Number(rate.toPrecision(1)))}`;
}

/**
 * Draws `timeline` (events: time, bolusMg, infusionRate) on `context`, whose
 * units are CSS pixels, over `width` × `height`. `xOf(index)` places a point;
 * `left` and `right` bound the plotting area; `colors` has text and grid.
 */
export function drawSchedule(context, { width, height, left, right, xOf, timeline, unit, colors }) {
    context.clearRect(0, 0, width, height);
    const bottom = height - 1;
    const top = LABEL_BAND + 2;
    context.strokeStyle = colors.grid;
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(left, bottom + 0.5);
    context.lineTo(right, bottom + 0.5);
    context.stroke();
    if (!timeline || timeline.length === 0) {
        return;
    }
    context.save();
    context.beginPath();
    context.rect(left, 0, right - left, height);
    context.clip();

    let highest = 0;
    for (const event of timeline) {
        if (event.infusionRate > highest && Number.isFinite(event.infusionRate)) {
            highest = event.infusionRate;
        }
    }
    if (highest > 0) {
        const levelOf = (rate) => bottom - (Math.max(0, Math.min(rate, highest)) / highest) * (bottom - top);
        context.beginPath();
        context.moveTo(xOf(0), bottom);
        for (let i = 1; i < timeline.length; i++) {
            const level = levelOf(timeline[i].infusionRate);
            context.lineTo(xOf(i - 1), level);
            context.lineTo(xOf(i), level);
        }
        context.lineTo(xOf(timeline.length - 1), bottom);
        context.closePath();
        context.fillStyle = RATE_FILL;
        context.fill();
        context.strokeStyle = RATE_COLOR;
        context.lineWidth = 1.5;
        context.stroke();
    }

    const labels = [];
    for (let i = 0; i < timeline.length; i++) {
        const mg = timeline[i].bolusMg;
        if (!(mg > 0)) {
            continue;
        }
        const x = xOf(i);
        if (x < left - BOLUS_WIDTH || x > right + BOLUS_WIDTH) {
            continue;
        }
        context.fillStyle = BOLUS_COLOR;
        context.fillRect(x - BOLUS_WIDTH / 2, top, BOLUS_WIDTH, bottom - top);
        labels.push({ x, text: `${formatNumber(mg)} mg` });
    }
    context.restore();

    context.font = FONT;
    context.textBaseline = 'top';
    context.fillStyle = colors.text;
    // Each bolus's mg over its bar, kept inside the plotting area; a name
    // that would cover the one before it is left out (the bar still shows,
    // and the grid has the figure).
    context.textAlign = 'center';
    let labelEnd = -Infinity;
    for (const { x, text } of labels) {
        const half = context.measureText(text).width / 2;
        const at = Math.min(Math.max(x, left + half), right - half);
        if (at - half > labelEnd + 4) {
            context.fillText(text, at, 1);
            labelEnd = at + half;
        }
    }
    // The highest rate and its unit, beside the strip as the chart's axis
    // labels are beside it.
    if (highest > 0) {
        context.textAlign = 'right';
        context.fillText(fittedRateText(highest, (text) => context.measureText(text).width, left - 6), left - 4, top);
        context.fillText(UNIT_NAMES[unit] || UNIT_NAMES[INFUSION_UNITS.MG_KG_H], left - 4, top + 12);
    }
}

// ---------------------------------------------------------------- on screen

// The strip of each chart that has one: its canvas, what it shows and the
// window it was last drawn for.
const strips = new WeakMap();

function readColors() {
    const style = getComputedStyle(document.documentElement);
    return { text: style.getPropertyValue('--chart-text').trim() || '#666', grid: style.getPropertyValue('--chart-grid').trim() || '#ccc' };
}

// The theme's colours, read again only when the theme changed: reading the
// style on every keystroke would cost a style pass.
function colorsOf(strip) {
    const theme = document.documentElement.getAttribute('data-theme') || '';
    if (strip.theme !== theme || !strip.colors) {
        strip.theme = theme;
        strip.colors = readColors();
    }
    return strip.colors;
}

// What the strip's drawing depends on besides the schedule: the chart's
// window and size, and the theme (whose colours it takes).
function windowKey(chart) {
    const { x } = chart.scales;
    const area = chart.chartArea;
    const theme = document.documentElement.getAttribute('data-theme');
    return x && area ? `${chart.width}|${area.left}|${area.right}|${x.min}|${x.max}|${chart.currentDevicePixelRatio}|${theme}` : '';
}

function drawStrip(chart, strip) {
    const { canvas } = strip;
    const { x } = chart.scales;
    if (!canvas.isConnected || !x || !chart.chartArea) {
        return;
    }
    const ratio = chart.currentDevicePixelRatio || 1;
    const width = chart.width;
    const pixelWidth = Math.round(width * ratio);
    const pixelHeight = Math.round(STRIP_HEIGHT * ratio);
    if (canvas.width !== pixelWidth || canvas.height !== pixelHeight) {
        canvas.width = pixelWidth;
        canvas.height = pixelHeight;
    }
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawSchedule(context, {
        width,
        height: STRIP_HEIGHT,
        left: chart.chartArea.left,
        right: chart.chartArea.right,
        xOf: (index) => x.getPixelForValue(index),
        timeline: strip.timeline,
        unit: strip.unit,
        colors: colorsOf(strip),
    });
    strip.key = windowKey(chart);
}

export const scheduleStripPlugin = Object.freeze({
    id: 'scheduleStrip',
    afterDraw(chart) {
        const strip = strips.get(chart);
        if (strip && strip.key !== windowKey(chart)) {
            drawStrip(chart, strip);
        }
    },
});

// ---------------------------------------------------------------- under the pointer

// How near a point, in its fraction of an interval, the pointer names its bolus.
const BOLUS_REACH = 0.25;

/**
 * What the strip says under the pointer at the axis value `value` (a point's
 * index, fractional between points): the bolus of a point it is near, and
 * the rate of the interval it is over, named by its ends as it acts (the
 * rate in force at the interval's end point). Empty where nothing is given.
 */
export function stripHoverText(timeline, unit, value, syringe = null) {
    if (!timeline || timeline.length === 0 || !Number.isFinite(value)) {
        return '';
    }
    const lines = [];
    const nearest = Math.round(value);
    const point = timeline[nearest];
    if (point && Math.abs(value - nearest) <= BOLUS_REACH && point.bolusMg > 0) {
        const bolus = t('intervals.strip_bolus', { dose: formatNumber(point.bolusMg), time: formatNumber(point.time) });
        lines.push(syringe ? `${bolus} ${t('syringe.strip_bolus', { ml: mlText(syringe.points[nearest].bolusMl) })}` : bolus);
    }
    const end = Math.ceil(value);
    if (end >= 1 && end < timeline.length && timeline[end].infusionRate > 0) {
        const rate = t('intervals.strip_rate', {
            rate: formatNumber(timeline[end].infusionRate),
            unit: t(`units.${unit}`),
            from: formatNumber(timeline[end - 1].time),
            to: formatNumber(timeline[end].time),
        });
        lines.push(syringe ? `${rate} ${t('syringe.strip_rate', { ml: mlText(syringe.points[end].rateMlH) })}` : rate);
    }
    return lines.join('\n');
}

function followPointer(chart, strip, event) {
    const { x } = chart.scales;
    if (!x) {
        return;
    }
    const offset = event.clientX - strip.canvas.getBoundingClientRect().left;
    // The category axis rounds a pixel to its nearest point; the interval
    // under the pointer needs the fraction, the points being evenly spaced.
    const first = x.getPixelForValue(0);
    const step = x.getPixelForValue(1) - first;
    const inside = offset >= chart.chartArea.left && offset <= chart.chartArea.right && step > 0;
    const value = inside ? (offset - first) / step : NaN;
    const text = stripHoverText(strip.timeline, strip.unit, value, strip.syringe);
    if (strip.canvas.title !== text) {
        strip.canvas.title = text;
    }
}

let registered = false;

/** Gives `chart` its strip on `canvas`. */
export function attachScheduleStrip(chart, canvas, ChartClass = typeof Chart === 'undefined' ? null : Chart) {
    if (!chart || !canvas) {
        return;
    }
    if (ChartClass && !registered) {
        ChartClass.register(scheduleStripPlugin);
        registered = true;
    }
    const strip = { canvas, timeline: [], unit: 'mg_kg_h', syringe: null, key: '' };
    strips.set(chart, strip);
    canvas.addEventListener('pointermove', (event) => followPointer(chart, strip, event));
}

/** Shows the schedule of the last simulation; the chart has been drawn. */
export function showScheduleStrip(chart, timeline, unit, syringe = null) {
    const strip = chart && strips.get(chart);
    if (strip) {
        strip.timeline = timeline || [];
        strip.unit = unit;
        strip.syringe = syringe;
        drawStrip(chart, strip);
    }
}

// ---------------------------------------------------------------- on paper

/**
 * The strip for a copy of the chart whose plotting area runs from `left` to
 * `right` over `width` CSS pixels and shows every point: a canvas at
 * `pixelRatio`, on white, in `colors`.
 */
export function renderScheduleStrip({ width, left, right, pixelRatio, timeline, unit, colors, height = STRIP_HEIGHT }) {
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(width * pixelRatio);
    canvas.height = Math.round(height * pixelRatio);
    const context = canvas.getContext('2d');
    context.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    const last = Math.max(1, (timeline || []).length - 1);
    drawSchedule(context, { width, height, left, right, xOf: (index) => left + ((right - left) * index) / last, timeline, unit, colors });
    // Paper is white whatever the theme: drawn under what is there.
    context.globalCompositeOperation = 'destination-over';
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    return canvas;
}
