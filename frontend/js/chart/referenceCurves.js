// The reference case's curves on the chart: for each ticked model, in the
// model's colour but dashed, thinner and without point markers, its legend
// entry naming it as the reference's. The reference is evaluated at the
// current timeline's times from its own continuous solution, so its interval
// and length need not match; past its last point it decays undosed.

import { referenceModeName } from '../case/referenceCase.js';
import { t } from '../i18n.js';

export const REFERENCE_DASH = Object.freeze([6, 4]);
export const REFERENCE_LINE_WIDTH = 1.5;

// The values of a model's curve in a reference run.
function curveOf(reference, entry) {
    const curve = reference.curves.find((item) => item.key === entry.key);
    return curve ? curve.values : [];
}

// The datasets last given, and what they were made for. A reference does not
// change while the case is edited: handing the chart the same datasets again
// lets it keep their elements instead of building 501 new points for each.
let lastMade = null;

function sameTimes(a, b) {
    return a.length === b.length && a.every((time, i) => time === b[i]);
}

/**
 * The datasets of `reference` (a snapshot's reference run, whose curves are
 * read at the times of `timeline`, the snapshot's events) for the ticked
 * `models` (model list entries); none without a reference.
 */
export function referenceDatasets(timeline, models, reference, mode = null) {
    const times = timeline.map((event) => event.time);
    if (!reference) {
        lastMade = null;
        return [];
    }
    // A reference of the other drug form says so: its curves are the same
    // doses, but the bands behind them are not the ones it was planned on.
    const otherMode = referenceModeName(reference, mode);
    const labels = models.map((entry) =>
        otherMode ? t('summary.legend_reference_mode', { name: entry.model.name, mode: otherMode }) : t('summary.legend_reference', { name: entry.model.name }),
    );
    if (
        lastMade &&
        lastMade.record === reference.record &&
        sameTimes(lastMade.times, times) &&
        lastMade.labels.length === labels.length &&
        lastMade.labels.every((label, i) => label === labels[i])
    ) {
        return lastMade.datasets;
    }
    const datasets = models.map((entry, i) => ({
        label: labels[i],
        data: [...curveOf(reference, entry)],
        borderColor: entry.model.color,
        // The legend's swatch: a dashed outline, as the curve.
        backgroundColor: 'transparent',
        borderWidth: REFERENCE_LINE_WIDTH,
        borderDash: [...REFERENCE_DASH],
        pointRadius: 0,
        pointHoverRadius: 0,
        // Straight between points: the curve is exact at each, and a line
        // costs less to draw than a smoothed one.
        tension: 0,
        reference: true,
    }));
    lastMade = { record: reference.record, times: [...times], labels, datasets };
    return datasets;
}
