// The timeline entry grid: one column per point with its bolus and rate
// fields. It sends what is typed to the working case, point by point, and
// after each recompute refills every field but the one being typed in from
// the rows it is shown.

import { formatNumber, processTimelineEvents, readDecimalText } from '../pkCore.js';
import { t } from '../i18n.js';
import { nameGridFields, wireGridKeys } from './gridKeys.js';
import { MAX_FIELD_CHARACTERS } from './textLimits.js';
import { columnsInView } from './gridColumnsInView.js';

// The rows the grid last showed and its fields by row index, kept from the
// last build so a recompute does not have to query a thousand elements again,
// with what the grid last wrote into each: a recompute compares in plain
// script and touches the page only where a text or a look actually changes.
// A text the user typed is unknown (null) until the grid writes that field
// again.
const grid = {
    rows: [],
    setEntry: () => {},
    bolusFields: [],
    rateFields: [],
    bolusTexts: [],
    rateTexts: [],
    rateExplicit: [],
    restPending: false,
    // The columns written after the last keystroke, while the rest wait.
    written: { first: 0, last: -1 },
    restTimer: 0,
};

function gridContainer() {
    return document.getElementById('timelineGrid');
}

/** The fields by kind, for what marks them (the dose checks). */
export function gridFields() {
    return { bolusMg: grid.bolusFields, perfRate: grid.rateFields };
}

function buildGridField(kind, index) {
    // Text, not a number field: the engine's number parsing would hide "2,5"
    // from the reading rule, and arrow keys or the wheel would step doses.
    const field = document.createElement('input');
    field.type = 'text';
    field.inputMode = 'decimal';
    field.maxLength = MAX_FIELD_CHARACTERS;
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.placeholder = '0';
    field.className = kind === 'perfRate' ? 'tl-rate is-carried' : 'tl-bolus';
    field.setAttribute('data-idx', String(index));
    field.setAttribute('data-field', kind);
    return field;
}

function buildGridCaption(text) {
    const caption = document.createElement('span');
    caption.className = 'tl-caption';
    caption.textContent = text;
    return caption;
}

/** Builds the grid for these rows, in the language in force. */
export function renderTimelineGrid(rows) {
    const container = gridContainer();
    if (!container) {
        return;
    }
    grid.rows = rows;
    const bolusCaption = t('timeline.bolus');
    const rateCaption = t('timeline.perf');
    const fragment = document.createDocumentFragment();
    grid.bolusFields = [];
    grid.rateFields = [];
    rows.forEach((row, index) => {
        const column = document.createElement('div');
        column.className = 'tl-col';
        const header = document.createElement('div');
        header.className = 'tl-head';
        header.textContent = `${formatNumber(row.time)} min`;
        const bolusField = buildGridField('bolusMg', index);
        const rateField = buildGridField('perfRate', index);
        column.append(header, buildGridCaption(bolusCaption), bolusField, buildGridCaption(rateCaption), rateField);
        fragment.append(column);
        grid.bolusFields.push(bolusField);
        grid.rateFields.push(rateField);
    });
    nameGridFields(gridFields(), rows);
    describeRateIntervals(grid.rateFields, rows);
    container.replaceChildren(fragment);
    grid.bolusTexts = grid.bolusFields.map(() => '');
    grid.rateTexts = grid.rateFields.map(() => '');
    grid.rateExplicit = grid.rateFields.map(() => false);
    restOfGridWritten(container);
    updateTimelineGridStyles();
}

/**
 * What a rate at each point acts over: the interval that ends at that point,
 * from the previous one on; the first point carries its rate on to the next
 * and acts over none. Said by every rate field, entered or carried, to the
 * pointer and to assistive technology alike.
 */
export function rateIntervalText(rows, index) {
    if (index <= 0 || !rows[index - 1]) {
        return t('intervals.first');
    }
    return t('intervals.acts', { from: formatNumber(rows[index - 1].time), to: formatNumber(rows[index].time) });
}

function describeRateIntervals(fields, rows) {
    fields.forEach((field, index) => {
        const text = rateIntervalText(rows, index);
        field.dataset.interval = text;
        field.title = text;
        field.setAttribute('aria-description', text);
    });
}

/** Empties every field: the rows have just been cleared. */
export function clearTimelineGrid() {
    const container = gridContainer();
    if (!container) {
        return;
    }
    for (const field of container.querySelectorAll('input')) {
        field.value = '';
    }
    grid.bolusTexts.fill('');
    grid.rateTexts.fill('');
    restOfGridWritten(container);
}

function entryText(value) {
    return typeof value === 'number' ? formatNumber(value) : String(value);
}

// Every field but the focused one gets its text from the rows, and every rate
// field the look of its row; what already shows is left alone, which keeps a
// keystroke cheap at 501 columns without changing what the user sees. After
// a keystroke only the columns in view and a view's width around them get
// their new text at once: a new rate changes the text of every column that
// carries it, and at 501 columns writing hundreds of fields out of view cost
// most of the frame that shows the key. The rest follow once the keys pause,
// or at once when the grid scrolls, takes the focus, changes size or is
// printed; until then the grid is aria-busy.
const REST_OF_GRID_DELAY_MS = 150;

export function updateTimelineGridStyles(rows = grid.rows, { keystrokes = false } = {}) {
    const container = gridContainer();
    if (!container) {
        return;
    }
    grid.rows = rows;
    const count = Math.min(rows.length, grid.rateFields.length);
    const range = keystrokes ? columnsInView(container, count) : { first: 0, last: count - 1 };
    writeGridFields(rows, range);
    grid.written = range;
    if (range.first > 0 || range.last < count - 1) {
        awaitRestOfGrid(container);
    } else {
        restOfGridWritten(container);
    }
}

function writeGridFields(rows, { first, last }) {
    const events = processTimelineEvents(rows);
    const focused = document.activeElement;
    const count = Math.min(events.length, grid.rateFields.length);
    for (let i = 0; i < count; i++) {
        const event = events[i];
        const rateField = grid.rateFields[i];
        if (grid.rateExplicit[i] !== event.isExplicit) {
            // Classes one by one: the dose marks share the class list.
            rateField.classList.toggle('is-explicit', event.isExplicit);
            rateField.classList.toggle('is-carried', !event.isExplicit);
            grid.rateExplicit[i] = event.isExplicit;
        }
        if (i < first || i > last) {
            continue;
        }
        const row = rows[i];
        if (rateField !== focused) {
            let rateText = '';
            if (event.isExplicit) {
                rateText = entryText(row.perfRate);
            } else if (event.infusionRate > 0) {
                rateText = formatNumber(event.infusionRate);
            }
            if (grid.rateTexts[i] !== rateText) {
                rateField.value = rateText;
                grid.rateTexts[i] = rateText;
            }
        }

        const bolusField = grid.bolusFields[i];
        if (bolusField !== focused) {
            const bolusText = row.bolusMg !== 0 ? entryText(row.bolusMg) : '';
            if (grid.bolusTexts[i] !== bolusText) {
                bolusField.value = bolusText;
                grid.bolusTexts[i] = bolusText;
            }
        }
    }
}

function awaitRestOfGrid(container) {
    clearTimeout(grid.restTimer);
    grid.restTimer = setTimeout(writeRestOfGrid, REST_OF_GRID_DELAY_MS);
    if (!grid.restPending) {
        grid.restPending = true;
        container.setAttribute('aria-busy', 'true');
    }
}

function restOfGridWritten(container) {
    clearTimeout(grid.restTimer);
    if (grid.restPending) {
        grid.restPending = false;
        container.removeAttribute('aria-busy');
    }
}

/** Writes every field still waiting for its text after keystrokes. */
export function writeRestOfGrid() {
    const container = gridContainer();
    if (!container || !grid.restPending) {
        return;
    }
    writeGridFields(grid.rows, { first: 0, last: grid.rateFields.length - 1 });
    restOfGridWritten(container);
}

// Unreadable or empty rate text means "no entry here" (the previous rate
// carries on); unreadable or empty bolus text means no bolus.
export function readRateEntry(text) {
    const rate = readDecimalText(text);
    return Number.isNaN(rate) ? null : rate;
}

export function readBolusEntry(text) {
    const bolus = readDecimalText(text);
    return Number.isNaN(bolus) ? 0 : bolus;
}

const ENTRY_READERS = { perfRate: readRateEntry, bolusMg: readBolusEntry };

function shownTexts(kind) {
    return kind === 'perfRate' ? grid.rateTexts : grid.bolusTexts;
}

function isGridField(target) {
    return Boolean(target) && typeof target.getAttribute === 'function' && target.getAttribute('data-field') !== null;
}

// Entering a field selects its text, so what is typed replaces the value
// shown: 0 typed over a carried 1 is a stop, not "01". A click places the
// caret after focus has selected (Chromium on the press, WebKit on the
// release), so the release of the click that focused the field keeps the
// selection, unless the user dragged out a part of the text.
let fieldFocusedByPointer = null;

function notePointerDown(event) {
    const field = event.target;
    fieldFocusedByPointer = isGridField(field) && field !== document.activeElement ? field : null;
}

// A key typed before the button is released (a quick hand, or a busy page
// that takes the release late) has replaced the selection: the release must
// not select what was just typed.
function forgetPointerFocusOnTyping(event) {
    if (event.target === fieldFocusedByPointer) {
        fieldFocusedByPointer = null;
    }
}

function selectFieldText(event) {
    if (isGridField(event.target)) {
        event.target.select();
    }
}

function keepSelectionAfterClick(event) {
    const field = fieldFocusedByPointer;
    fieldFocusedByPointer = null;
    if (!field || event.target !== field || field !== document.activeElement) {
        return;
    }
    const { selectionStart, selectionEnd, value } = field;
    if (selectionStart === selectionEnd || (selectionStart === 0 && selectionEnd === value.length)) {
        event.preventDefault();
        field.select();
    }
}

// Sends what a field now holds to the case. Says whether it was a grid field.
function storeEntry(field) {
    if (!field || typeof field.getAttribute !== 'function') {
        return false;
    }
    const index = Number(field.getAttribute('data-idx'));
    const kind = field.getAttribute('data-field');
    const read = ENTRY_READERS[kind];
    const row = field.hasAttribute('data-idx') ? grid.rows[index] : undefined;
    if (!read || !row) {
        return false;
    }
    grid.setEntry(index, kind, read(field.value));
    shownTexts(kind)[index] = null;
    return true;
}

// A pasted column lands at the points from `start` on, as far as the timeline
// goes: one edit for the whole paste. The field pasted into keeps the pasted
// text, as if typed.
function pasteColumn(start, kind, texts) {
    const read = ENTRY_READERS[kind];
    if (!read) {
        return false;
    }
    texts.forEach((text, offset) => {
        if (grid.rows[start + offset]) {
            grid.setEntry(start + offset, kind, read(text));
        }
    });
    shownTexts(kind)[start] = null;
    return true;
}

/**
 * Wires the grid's typing and paste: `setEntry(point, kind, value)` for each
 * value entered, then `onTyped(field)` after each keystroke, `onPasted()`
 * once after a pasted column.
 */
export function wireTimelineGrid({ setEntry, onTyped, onPasted }) {
    const container = gridContainer();
    if (!container) {
        return;
    }
    grid.setEntry = setEntry;
    container.addEventListener('input', (event) => {
        if (storeEntry(event.target)) {
            onTyped(event.target);
        }
    });
    container.addEventListener('pointerdown', notePointerDown);
    container.addEventListener('focusin', selectFieldText);
    container.addEventListener('mouseup', keepSelectionAfterClick);
    // Before the fields out of view can be seen or reached.
    container.addEventListener('scroll', writeRestOfGrid, { passive: true });
    container.addEventListener('focusin', (event) => {
        // A field next to the one typed in was written with it: a hurried
        // hand's Tab to it costs nothing more.
        const index = Number(event.target.getAttribute && event.target.getAttribute('data-idx'));
        if (!(index >= grid.written.first && index <= grid.written.last)) {
            writeRestOfGrid();
        }
    });
    window.addEventListener('resize', writeRestOfGrid);
    window.addEventListener('beforeprint', writeRestOfGrid);
    container.addEventListener('input', forgetPointerFocusOnTyping);
    wireGridKeys(container, (start, kind, texts) => {
        if (pasteColumn(start, kind, texts)) {
            onPasted();
        }
    });
}
