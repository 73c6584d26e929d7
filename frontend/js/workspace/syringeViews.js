// Where the syringe shows on screen: the control table's two columns in mL
// and mL/h, and each rate field's tooltip, which names the pump's setting
// (and the clock times, given a start time) beside the interval it acts over.
// Nothing shows without a syringe.
import { clockAt, mlText } from '../engine/syringe.js';
import { t } from '../i18n.js';
import { byId } from './dom.js';

// The headers of the table's syringe columns: there only while the case has
// a syringe, so a table without one is the table it always was.
const SYRINGE_COLUMNS = Object.freeze([
    Object.freeze({ id: 'colBolusMl', key: 'syringe.col_bolus_ml' }),
    Object.freeze({ id: 'colRateMlH', key: 'syringe.col_rate_ml_h' }),
]);

/** The control table's syringe cells of point `i`: bolus in mL, rate in mL/h. */
export function syringeRowTexts(syringe, i) {
    const point = syringe && syringe.points[i];
    if (!point) {
        return ['-', '-'];
    }
    return [point.bolusMl > 0 ? mlText(point.bolusMl) : '-', mlText(point.rateMlH)];
}

/** Gives the control table its syringe headers when there is a syringe, and takes them away when not. */
export function showSyringeColumns(syringe) {
    const body = byId('dataTableBody');
    const headRow = body && body.closest('table') && body.closest('table').querySelector('thead tr');
    if (!headRow) {
        return;
    }
    for (const { id, key } of SYRINGE_COLUMNS) {
        const cell = byId(id);
        if (syringe && !cell) {
            const header = document.createElement('th');
            header.id = id;
            header.className = 'px-3 py-2';
            // Marked for the translation pass: a language switch relabels it.
            header.dataset.i18n = key;
            header.textContent = t(key);
            headRow.appendChild(header);
        } else if (!syringe && cell) {
            cell.remove();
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
