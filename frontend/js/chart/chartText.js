// What the chart shows, said in words: a canvas is a bare picture to
// assistive technology, so its name carries, for each model drawn, the peak
// and the last concentration, then the target lines and the reference case
// drawn over the curves. Rewritten with every recompute.

import { MODEL_LIST } from '../engine/models.js';
import { formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';

// The highest Cp and the first point where it is reached.
export function peakOf(series) {
    let peak = null;
    for (const point of series) {
        if (point && typeof point.cp === 'number' && (peak === null || point.cp > peak.cp)) {
            peak = point;
        }
    }
    return peak;
}

// `results` holds one Cp series per model field, or null for a model that is
// off (the controller's per-recompute record); `targets` the target segments
// as `describeTarget` gives them; `reference` the reference's line, or null.
export function chartSummary(results, { targets = [], reference = null } = {}) {
    const sentences = [t('a11y.chart')];
    for (const { model, field } of MODEL_LIST) {
        const series = results ? results[field] : null;
        const peak = Array.isArray(series) ? peakOf(series) : null;
        if (!peak) {
            continue;
        }
        const last = series[series.length - 1];
        sentences.push(
            t('a11y.chart_model', {
                model: model.name,
                peak: formatNumber(peak.cp),
                peak_time: formatNumber(peak.time),
                last: formatNumber(last.cp),
                last_time: formatNumber(last.time),
            }),
        );
    }
    if (sentences.length === 1) {
        sentences.push(t('a11y.chart_none'));
    }
    for (const target of targets) {
        sentences.push(t('a11y.chart_target', target));
    }
    if (reference) {
        sentences.push(reference);
    }
    return sentences.join(' ');
}

export function describeChart(canvas, results, extras) {
    if (!canvas) {
        return;
    }
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', chartSummary(results, extras));
}
