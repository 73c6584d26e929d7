// The timeline grid by keyboard: arrows, Enter and Ctrl+Home/End walk the
// points, a pasted column fills consecutive points, and every field carries a
// spoken name saying which point it edits. The controller keeps the rows; this
// module only moves the focus and hands pasted texts over.

import { formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';
import { MAX_FIELD_CHARACTERS } from './textLimits.js';

const FIELD_KINDS = ['bolusMg', 'perfRate'];
const NAME_KEYS = { bolusMg: 'a11y.grid_bolus', perfRate: 'a11y.grid_rate' };

// "Bolus at 10 min": the caption alone repeats on every column, so a screen
// reader would not say which point the field belongs to.
export function gridFieldName(kind, time) {
    return t(NAME_KEYS[kind], { time: formatNumber(time) });
}

export function nameGridFields(fieldsByKind, rows) {
    for (const kind of FIELD_KINDS) {
        const fields = fieldsByKind[kind] || [];
        fields.forEach((field, i) => {
            if (rows[i]) {
                field.setAttribute('aria-label', gridFieldName(kind, rows[i].time));
            }
        });
    }
}

// A spreadsheet copies a column as lines and a row as tab-separated cells,
// with a final line break; the cells in reading order, without that last
// empty one. Text holding no separator is an ordinary edit, not a column.
export function splitPastedColumn(text) {
    const source = String(text);
    if (!/[\t\r\n]/.test(source)) {
        return null;
    }
    const cells = source.split(/\r\n|\r|\n|\t/).map((cell) => cell.trim());
    while (cells.length > 0 && cells[cells.length - 1] === '') {
        cells.pop();
    }
    return cells;
}

// Where the caret stands decides whether an arrow edits or walks: inside a
// number it moves the caret; at the edge, or over the whole selected text,
// it goes on to the neighbouring point.
function caretAtStart(field) {
    return field.selectionStart === 0 && (field.selectionEnd === 0 || field.selectionEnd === field.value.length);
}

function caretAtEnd(field) {
    const length = field.value.length;
    return field.selectionEnd === length && (field.selectionStart === length || field.selectionStart === 0);
}

// Which field a key leads to, as [index, kind], or null when the key stays
// with the field (caret moves, selection, composition, no neighbour).
export function gridKeyTarget(event, field, index, kind, lastIndex) {
    if (event.isComposing || event.altKey || event.metaKey) {
        return null;
    }
    const plain = !event.ctrlKey && !event.shiftKey;
    let next = null;
    switch (event.key) {
        case 'ArrowLeft':
            next = plain && caretAtStart(field) ? [index - 1, kind] : null;
            break;
        case 'ArrowRight':
            next = plain && caretAtEnd(field) ? [index + 1, kind] : null;
            break;
        case 'ArrowUp':
            next = plain && kind === 'perfRate' ? [index, 'bolusMg'] : null;
            break;
        case 'ArrowDown':
            next = plain && kind === 'bolusMg' ? [index, 'perfRate'] : null;
            break;
        case 'Enter':
            next = event.ctrlKey ? null : [event.shiftKey ? index - 1 : index + 1, kind];
            break;
        case 'Home':
            next = event.ctrlKey && !event.shiftKey ? [0, kind] : null;
            break;
        case 'End':
            next = event.ctrlKey && !event.shiftKey ? [lastIndex, kind] : null;
            break;
        default:
            return null;
    }
    if (!next || next[0] < 0 || next[0] > lastIndex) {
        return null;
    }
    return next;
}

function gridFieldOf(target) {
    if (!target || typeof target.getAttribute !== 'function') {
        return null;
    }
    const index = Number(target.getAttribute('data-idx'));
    const kind = target.getAttribute('data-field');
    if (!FIELD_KINDS.includes(kind) || !Number.isInteger(index) || target.getAttribute('data-idx') === '') {
        return null;
    }
    return { field: target, index, kind };
}

function fieldAt(grid, index, kind) {
    return grid.querySelector(`[data-field="${kind}"][data-idx="${index}"]`);
}

function handleKeydown(grid, event) {
    const found = gridFieldOf(event.target);
    if (!found) {
        return;
    }
    const lastIndex = grid.querySelectorAll(`[data-field="${found.kind}"]`).length - 1;
    const next = gridKeyTarget(event, found.field, found.index, found.kind, lastIndex);
    if (!next) {
        return;
    }
    const target = fieldAt(grid, next[0], next[1]);
    if (!target) {
        return;
    }
    event.preventDefault();
    if (target === found.field) {
        found.field.select();
        return;
    }
    // Scrolling only as far as needed keeps the columns from jumping by half
    // a screen at every step; the grid's focus handler selects the text.
    target.focus({ preventScroll: true });
    target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

// `applyPaste(index, kind, texts)` writes the texts into that field's row and
// the following ones and recomputes once.
function handlePaste(grid, event, applyPaste) {
    const found = gridFieldOf(event.target);
    if (!found || !event.clipboardData) {
        return;
    }
    const cells = splitPastedColumn(event.clipboardData.getData('text/plain'))?.map((cell) => cell.slice(0, MAX_FIELD_CHARACTERS));
    if (!cells || cells.length === 0) {
        return;
    }
    event.preventDefault();
    applyPaste(found.index, found.kind, cells);
    found.field.value = cells[0];
    found.field.select();
}

export function wireGridKeys(grid, applyPaste) {
    if (!grid) {
        return;
    }
    grid.addEventListener('keydown', (event) => handleKeydown(grid, event));
    grid.addEventListener('paste', (event) => handlePaste(grid, event, applyPaste));
}
