// What the grid says about the doses it holds: a field whose value is no dose
// (past the ceiling), a negative entry (nothing given) and a high dose are
// marked on the field and named, with the field, in the notice under the
// grid. Nothing typed is changed here.
import { formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';
import { gridFieldName } from './gridKeys.js';
import { cutText } from './textLimits.js';

const MARK_CLASSES = { impossible: 'dose-impossible', negative: 'dose-negative', high: 'dose-high' };
const NOTICE_ID = 'doseNotice';

// What each field last showed, so a recompute touches only fields whose mark
// or message changed.
const shownMarks = new WeakMap();

function rounded(value) {
    return formatNumber(Math.round(value * 100) / 100);
}

function messageFor(kind, state, check, field, time) {
    const name = gridFieldName(kind, time);
    switch (state) {
    case 'impossible':
        return t('dose.impossible', { field: name, value: cutText(field.value.trim()) });
    case 'negative':
        return t('dose.negative', { field: name });
    case 'high':
        return kind === 'bolusMg'
            ? t('dose.high_bolus', { field: name, mgkg: rounded(check.mgPerKg) })
            : t('dose.high_rate', { field: name, mgkgh: rounded(check.mgPerKgPerH) });
    default:
        return '';
    }
}

function markField(field, state, message) {
    const before = shownMarks.get(field);
    if (before && before.state === state && before.message === message) {
        return;
    }
    for (const [markState, className] of Object.entries(MARK_CLASSES)) {
        field.classList.toggle(className, markState === state);
    }
    if (state === 'impossible' || state === 'negative') {
        field.setAttribute('aria-invalid', 'true');
    } else {
        field.removeAttribute('aria-invalid');
    }
    // A rate field's tooltip names the interval it acts over, a mark or not.
    const interval = field.dataset.interval || '';
    const tooltip = [message, interval].filter(Boolean).join('\n');
    if (tooltip) {
        field.title = tooltip;
    } else {
        field.removeAttribute('title');
    }
    if (message) {
        field.setAttribute('aria-describedby', NOTICE_ID);
    } else {
        field.removeAttribute('aria-describedby');
    }
    shownMarks.set(field, { state, message });
}

/**
 * Marks the grid's fields (`fieldsByKind.bolusMg`, `.perfRate`, by row) from
 * the schedule's marks ({ bolus, rate } checks per row) and fills the notice.
 */
export function showDoseMarks(fieldsByKind, rows, marks) {
    const messages = [];
    for (const [kind, key] of [
        ['bolusMg', 'bolus'],
        ['perfRate', 'rate'],
    ]) {
        const fields = fieldsByKind[kind] || [];
        const count = Math.min(fields.length, marks.length, rows.length);
        for (let i = 0; i < count; i++) {
            const check = marks[i][key];
            const state = MARK_CLASSES[check.state] ? check.state : 'none';
            const message = state === 'none' ? '' : messageFor(kind, state, check, fields[i], rows[i].time);
            markField(fields[i], state, message);
            if (message) {
                messages.push({ time: rows[i].time, message });
            }
        }
    }
    showNotice(messages.sort((a, b) => a.time - b.time).map((entry) => entry.message));
}

function showNotice(messages) {
    const notice = typeof document !== 'undefined' ? document.getElementById(NOTICE_ID) : null;
    if (!notice) {
        return;
    }
    const text = messages.join('\n');
    if (notice.dataset.shown === text) {
        return;
    }
    notice.dataset.shown = text;
    notice.replaceChildren(
        ...messages.map((message) => {
            const line = document.createElement('p');
            line.textContent = message;
            return line;
        }),
    );
    notice.classList.toggle('hidden', messages.length === 0);
}
