// The printed report's pages, laid out by the page itself: one sheet to a
// printed page, each opening with whose report it is and closing with its
// number, "page N of M". Engines differ in what paper gets from them (WebKitGTK
// draws no page-margin boxes and repeats no table header on the pages a table
// continues on), so the sheets are laid out here, off screen at their printed
// size, and whatever does not fit on a sheet moves on to the next one. The
// sheet's size lives in the style sheet (`.pr-sheet`): what A4 and US Letter
// both hold in portrait, in every engine.

import { element } from '../workspace/dom.js';

// Measuring class of the report's container: laid out, but out of sight.
const MEASURING_CLASS = 'pr-measuring';

// A few rows go with the closing note to its sheet, so that it never stands
// alone after a full one.
const ROWS_WITH_CLOSING = 3;
// Below a CSS pixel, a bottom edge past the sheet's is rounding, not overflow.
const TOLERANCE_PX = 0.5;

function bottomOf(node) {
    return node.getBoundingClientRect().bottom;
}

function overflows(body) {
    const last = body.lastElementChild;
    return Boolean(last) && bottomOf(last) > bottomOf(body) + TOLERANCE_PX;
}

// The sheets made so far; the last one is filled.
function sheetList(container, runningHeader) {
    const sheets = [];
    const next = () => {
        const sheet = element('section', 'pr-sheet');
        const body = element('div', 'pr-sheet-body');
        sheet.append(runningHeader(), body, element('div', 'pr-page-number'));
        container.appendChild(sheet);
        sheets.push({ sheet, body });
        return body;
    };
    next();
    return {
        sheets,
        next,
        body: () => sheets.at(-1).body,
        isEmpty: () => sheets.at(-1).body.childElementCount === 0,
    };
}

// A block kept whole: on the sheet in hand if it fits there, else on a new
// one (a block taller than any sheet stays where it is: it still prints,
// over two pages).
function placeBlock(list, node) {
    list.body().appendChild(node);
    if (overflows(list.body()) && list.body().childElementCount > 1) {
        node.remove();
        list.next().appendChild(node);
    }
}

// Rows put on a sheet at a time while filling it, until a full sheet of the
// table says how many one holds: a table laid out again with all of a long
// timeline's remaining rows, sheet after sheet, costs most of a second.
const FIRST_BATCH = 40;

// Puts as many of `rows`, in order, into `group` as end inside the sheet's
// body, and says how many that is. `batch` rows go in at a time, each time
// laid out once.
function fillWithRows(body, group, rows, batchSize) {
    // A sheet's body keeps its height, whatever it holds.
    const bottom = bottomOf(body) + TOLERANCE_PX;
    let placed = 0;
    while (placed < rows.length) {
        const batch = rows.slice(placed, placed + batchSize);
        group.append(...batch);
        const past = batch.findIndex((row) => bottomOf(row) > bottom);
        if (past !== -1) {
            for (const row of batch.slice(past)) {
                row.remove();
            }
            return placed + past;
        }
        placed += batch.length;
    }
    return placed;
}

// A table whose rows run over as many sheets as they take, its column
// headers at the top of every part, its closing (if any) after its last rows.
function placeTable(list, table) {
    let rows = table.rows;
    let first = true;
    let batchSize = FIRST_BATCH;
    for (;;) {
        const body = list.body();
        const part = table.makePart(first);
        body.appendChild(part.section);
        let fit = fillWithRows(body, part.body, rows, batchSize);
        const alone = body.childElementCount === 1;
        if ((fit === 0 || (first && fit < rows.length && fit < table.fewestRows)) && !alone) {
            // Nothing of it, or only a stub of it, on this sheet: the whole
            // part starts the next one.
            part.section.remove();
            part.body.replaceChildren();
            list.next();
            continue;
        }
        if (fit === 0 && rows.length > 0) {
            // A row taller than a sheet still prints.
            part.body.appendChild(rows[0]);
            fit = 1;
        }
        const rest = rows.slice(fit);
        if (rest.length === 0) {
            if (table.closing) {
                placeClosing(list, table, part, fit);
            }
            return;
        }
        if (alone) {
            // A sheet of this table alone: the next ones hold as many, so
            // one more than that finds their end in one layout.
            batchSize = fit + 1;
        }
        rows = rest;
        first = false;
        list.next();
    }
}

function placeClosing(list, table, part, rowsHere) {
    part.section.appendChild(table.closing);
    if (!overflows(list.body())) {
        return;
    }
    table.closing.remove();
    const moved = [...part.body.children].slice(rowsHere - Math.min(ROWS_WITH_CLOSING, rowsHere - 1));
    list.next();
    const last = table.makePart(false);
    list.body().appendChild(last.section);
    last.body.append(...moved);
    last.section.appendChild(table.closing);
}

/**
 * Lays `flow` out in sheets inside `container` (emptied first), and numbers
 * them. Each item of `flow` is one of
 * - { block, newSheet }: an element kept whole; `newSheet` starts a sheet;
 * - { table, newSheet }: `table` = { rows (row elements), makePart(first) →
 *   { section, body } (the section with its title when `first`, the table's
 *   headers, and an empty row group `body`), closing (an element printed once
 *   after the last row, or null), fewestRows (rows that may start the table
 *   at the foot of a sheet) }.
 * `runningHeader()` makes a sheet's opening line, `pageLabel(n, m)` its number.
 * Returns the number of sheets.
 */
export function layOutSheets(container, flow, { runningHeader, pageLabel }) {
    container.replaceChildren();
    container.classList.add(MEASURING_CLASS);
    try {
        const list = sheetList(container, runningHeader);
        for (const item of flow) {
            if (item.newSheet && !list.isEmpty()) {
                list.next();
            }
            if (item.block) {
                placeBlock(list, item.block);
            } else if (item.table) {
                placeTable(list, item.table);
            }
        }
        const count = list.sheets.length;
        list.sheets.forEach(({ sheet }, i) => {
            sheet.lastElementChild.textContent = pageLabel(i + 1, count);
        });
        return count;
    } finally {
        container.classList.remove(MEASURING_CLASS);
    }
}
