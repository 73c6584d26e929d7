// The chart's vertical scale and the effect-zone bands drawn behind the curves.
// The rules are pure functions; the two chart entry points only write their
// results into the chart's options and leave the redraw to the caller.

import { CLINICAL_THRESHOLDS } from './pkCore.js';
import { t } from './i18n.js';
import { fitBandLabels } from './chart/bandLabels.js';
import { applyYScaleRule } from './chart/chartZoom.js';

export const EMPTY_CHART_Y_MAX = 50;

// 10 % of headroom above the highest point. The product stays in binary
// floating point on purpose: 100 × 1.1 is 110.00000000000001, so the axis ends
// at 111. Absurd doses can overflow a point, or the headroom, to infinity; an
// infinite maximum hangs the chart's tick generation, so such a point cannot
// set the axis and a peak without room for headroom is the maximum itself.
export function computeYMax(datasets) {
    let peak = 0;
    for (const dataset of datasets || []) {
        for (const value of dataset.data || []) {
            if (value > peak && value !== Infinity) {
                peak = value;
            }
        }
    }
    if (!(peak > 0)) {
        return EMPTY_CHART_Y_MAX;
    }
    const withHeadroom = Math.ceil(peak * 1.1);
    return Number.isFinite(withHeadroom) ? withHeadroom : Math.ceil(peak);
}

// One box per zone that starts below the axis maximum, cut at that maximum.
// Boxes are keyed by the zone's position so a mode switch replaces them one
// for one.
export function buildZoneAnnotations(mode, currentYMax, translate = t) {
    const annotations = {};
    const zones = CLINICAL_THRESHOLDS[mode] ? CLINICAL_THRESHOLDS[mode].zones : [];
    zones.forEach((zone, index) => {
        if (!(zone.min < currentYMax)) {
            return;
        }
        annotations[`zone_${index}`] = {
            type: 'box',
            drawTime: 'beforeDraw',
            yMin: zone.min,
            yMax: Math.min(zone.max, currentYMax),
            backgroundColor: zone.color,
            borderWidth: 0,
            label: {
                display: true,
                content: translate(`zones.${zone.zoneKey}`),
                position: 'center',
                color: zone.textHex,
                font: { size: 11, weight: 'bold' },
            },
        };
    });
    return annotations;
}

// Chart.js 4.4 resolves the animation settings afresh for every point of every
// update: its per-dataset cache is only used for settings resolved without a
// context, and points always bring one. This chart has no per-point animation
// setting, so one resolution per dataset and transition yields the very same
// animation; at 501 points the repeated resolutions were most of a keystroke.
// The cache is the library's own, emptied by it whenever a dataset is updated.
export function shareAnimationSettings(ChartClass) {
    const proto = ChartClass && ChartClass.DatasetController && ChartClass.DatasetController.prototype;
    if (!proto || typeof proto._resolveAnimations !== 'function' || proto._resolveAnimations.sharesSettings) {
        return;
    }
    const resolveForPoint = proto._resolveAnimations;
    const resolveShared = function (index, transition, active) {
        const cache = this._cachedDataOpts;
        if (!cache) {
            return resolveForPoint.call(this, index, transition, active);
        }
        const key = `shared-animation-${transition}`;
        if (!cache[key]) {
            cache[key] = resolveForPoint.call(this, index, transition, active);
        }
        return cache[key];
    };
    resolveShared.sharesSettings = true;
    proto._resolveAnimations = resolveShared;
}

// Chart.js 4.4 measures every category label on each update to choose the
// labels' rotation, then the few labels left after skipping, and that second,
// short pass makes it drop the older half of its per-scale cache of widths:
// at 501 points about 250 labels were measured again on every keystroke. A
// text measures the same in the same font, so keeping the widths leaves the
// layout as it was; a bound keeps timeline rebuilds from growing the cache
// without end. This chart's tick fonts are plain options, not scriptable
// ones, so a measuring pass resolves its font once instead of once per label.
const LABEL_WIDTHS_KEPT = 10000;

export function reuseLabelMeasurements(ChartClass) {
    const proto = ChartClass && ChartClass.Scale && ChartClass.Scale.prototype;
    if (
        !proto ||
        typeof proto._computeLabelSizes !== 'function' ||
        typeof proto._resolveTickFontOptions !== 'function' ||
        proto._computeLabelSizes.reusesMeasurements
    ) {
        return;
    }
    const computeSizes = proto._computeLabelSizes;
    const resolveFont = proto._resolveTickFontOptions;
    let measuringScale = null;
    let passFont = null;

    const resolveFontOncePerPass = function (index) {
        if (this !== measuringScale) {
            return resolveFont.call(this, index);
        }
        if (!passFont) {
            passFont = resolveFont.call(this, index);
        }
        return passFont;
    };
    const computeSizesKeepingWidths = function (ticks, length, maxTicksLimit) {
        const outerScale = measuringScale;
        const outerFont = passFont;
        measuringScale = this;
        passFont = null;
        try {
            return computeSizes.call(this, ticks, length, maxTicksLimit);
        } finally {
            measuringScale = outerScale;
            passFont = outerFont;
            keepMeasuredWidths(this._longestTextCache);
        }
    };
    computeSizesKeepingWidths.reusesMeasurements = true;
    proto._resolveTickFontOptions = resolveFontOncePerPass;
    proto._computeLabelSizes = computeSizesKeepingWidths;
}

// The library trims a font's widths when its list of measured texts outgrows
// the labels of the pass; a list that only counts never does.
function keepMeasuredWidths(caches) {
    if (!caches) {
        return;
    }
    for (const cache of Object.values(caches)) {
        if (!cache.gc || !cache.gc.keepsWidths) {
            cache.gc = { keepsWidths: true, length: 0, measured: 0, push() { this.measured += 1; } };
        } else if (cache.gc.measured > LABEL_WIDTHS_KEPT) {
            cache.data = {};
            cache.gc.measured = 0;
        }
    }
}

export function updateChartAnnotations(chart, mode, currentYMax) {
    chart.options.plugins.annotation.annotations = buildZoneAnnotations(mode, currentYMax);
}

export function adjustChartYScale(chart, mode, datasets) {
    const yMax = computeYMax(datasets);
    applyYScaleRule(chart, yMax);
    updateChartAnnotations(chart, mode, yMax);
}

// Where each zone name goes is only known once an update has laid the chart
// out, and the annotation plug-in reads its boxes' label options after that,
// when it places its elements. So this plug-in decides in between, on every
// update, zoomed or not: it writes into the boxes the chart was given whether
// each name is drawn and how far it moves to the middle of the band's visible
// part. A band wholly in view keeps its name exactly at its centre.
export const zoneLabelFitting = {
    id: 'zoneLabelFitting',
    afterLayout(chart) {
        fitZoneLabels(chart);
    },
};

export function fitZoneLabels(chart) {
    const toFont = globalThis.Chart && globalThis.Chart.helpers && globalThis.Chart.helpers.toFont;
    const annotationOptions = chart.config.options.plugins && chart.config.options.plugins.annotation;
    const boxes = annotationOptions && annotationOptions.annotations;
    const scale = chart.scales.y;
    const area = chart.chartArea;
    if (!toFont || !boxes || !scale || !area) {
        return;
    }
    const clampToArea = (pixel) => Math.min(area.bottom, Math.max(area.top, pixel));
    const ctx = chart.ctx;
    const bands = [];
    ctx.save();
    for (const [key, box] of Object.entries(boxes)) {
        if (!box || !box.label) {
            continue;
        }
        const upper = scale.getPixelForValue(box.yMax);
        const lower = scale.getPixelForValue(box.yMin);
        const font = toFont(box.label.font);
        ctx.font = font.string;
        bands.push({
            key,
            label: box.label,
            boxCentre: (upper + lower) / 2,
            top: clampToArea(Math.min(upper, lower)),
            bottom: clampToArea(Math.max(upper, lower)),
            textWidth: ctx.measureText(String(box.label.content)).width,
            textHeight: font.lineHeight,
        });
    }
    ctx.restore();
    const fits = fitBandLabels(bands, area.right - area.left);
    fits.forEach((fit, i) => {
        bands[i].label.display = fit.display;
        bands[i].label.yAdjust = fit.display ? fit.centreY - bands[i].boxCentre : 0;
    });
}
