// The chart's vertical scale and the effect-zone bands drawn behind the curves.
// The rules are pure functions; the two chart entry points only write their
// results into the chart's options and leave the redraw to the caller.

import { CLINICAL_THRESHOLDS } from './pkCore.js';
import { t } from './i18n.js';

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

export function updateChartAnnotations(chart, mode, currentYMax) {
    chart.options.plugins.annotation.annotations = buildZoneAnnotations(mode, currentYMax);
}

export function adjustChartYScale(chart, mode, datasets) {
    const yMax = computeYMax(datasets);
    chart.options.scales.y.max = yMax;
    updateChartAnnotations(chart, mode, yMax);
}
