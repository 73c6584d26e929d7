// Where the syringe shows on screen: the control table's two columns in mL
// and mL/h, and each rate field's tooltip, which names the pump's setting
// (and the clock times, given a start time) beside the interval it acts over.
// Nothing shows without a syringe.
import { clockAt, mlText } from '../engine/syringe.js';
import { t } from '../i18n.js';
import { byId } from './dom.js';

export const SYRINGE_COLUMN_IDS = Object.freeze(['colBolusMl', 'colRateMlH']);

/** The control table's syringe cells of point `i`: bolus in mL, rate in mL/h. */
export function syringeRowTexts(syringe, i) {
    const point = syringe && syringe.points[i];
    if (!point) {
        return ['-', '-'];
    }
    return [point.bolusMl > 0 ? mlText(point.bolusMl) : '-', mlText(point.rateMlH)];
}

/** Shows the table's syringe headers when there is a syringe. */
export function showSyringeColumns(syringe) {
    for (const id of SYRINGE_COLUMN_IDS) {
        const cell = byId(id);
        if (cell) {
            cell.classList.toggle('hidden', !syringe);
        }
    }
}

/**
 * What a rate field at point `index` says beyond the interval: the pump's
 * setting over it in mL/h, and its clock times when the case has a start
 * time. Empty without a syringe, or for the first point, which acts over none.
 */
export function rateTipExtra(snapshot, index) {
    const { syringe, startClock, data } = snapshot;
    if (!syringe || index <= 0 || !syringe.points[index]) {
        return '';
    }
    const parts = [t('syringe.tip_rate', { ml: mlText(syringe.points[index].rateMlH) })];
    const timeline = data.timeline;
    const from = startClock ? clockAt(startClock, timeline[index - 1].time) : null;
    if (from) {
        parts.push(t('syringe.tip_clock', { from, to: clockAt(startClock, timeline[index].time) }));
    }
    return parts.join(', ');
}

/** Each rate field's tooltip for this snapshot; a field is written only when its text changes. */
export function showRateTips(fields, snapshot) {
    fields.forEach((field, index) => {
        const base = field.dataset.interval || '';
        const extra = rateTipExtra(snapshot, index);
        const text = extra ? `${base} — ${extra}` : base;
        if (field.title !== text) {
            field.title = text;
            field.setAttribute('aria-description', text);
        }
    });
}
