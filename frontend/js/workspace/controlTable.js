// The control table: one row per point of the timeline with its bolus, the
// rate in force and each model's Cp.

import { formatNumber } from '../pkCore.js';
import { LEADING_COLUMNS, MODEL_LIST } from '../engine/models.js';
import { showSyringeColumns, syringeRowTexts } from './syringeViews.js';

function tableCpText(series, i) {
    const point = Array.isArray(series) ? series[i] : undefined;
    return point && typeof point.cp === 'number' ? formatNumber(Math.round(point.cp)) : '-';
}

function appendCell(row, text) {
    const cell = document.createElement('td');
    cell.textContent = text;
    row.appendChild(cell);
    return cell;
}

// Each model's column takes its colour from the model list, through one rule
// per column on the table body: the rows stay bare.
export function styleTableColumns() {
    const body = document.getElementById('dataTableBody');
    if (!body || document.getElementById('dataTableColumnColors')) {
        return;
    }
    const style = document.createElement('style');
    style.id = 'dataTableColumnColors';
    style.textContent = MODEL_LIST.map(
        (entry, i) => `#dataTableBody > tr > td:nth-child(${LEADING_COLUMNS + i + 1}) { color: ${entry.columnColor}; }`,
    ).join('\n');
    document.head.appendChild(style);
}

// Rendered again on every recompute, also while the section is closed. The
// rows carry no classes: the body's own class list styles the cells by column
// and alternates the backgrounds. Rows already on the page are rewritten in
// place, each cell's text only where it changed, and rows are added or removed
// only when the timeline's length changes: in WebKit, a body of 501 new rows
// cost some 30 ms of style and layout on every keystroke, new text in kept
// cells almost nothing. What the table shows is the same either way.
//
// Each row on the page with its cells and the texts they show, compared here
// rather than read back from the page.
let tableRows = [];

/**
 * The cell texts of the control table's row `i`, on screen and in print:
 * `event` the timeline event, `series` each model's Cp series in the model
 * list's order (none for a model not simulated).
 */
export function controlRowTexts(event, series, i) {
    return [
        `${formatNumber(event.time)} min`,
        event.bolusMg === 0 ? '-' : formatNumber(event.bolusMg),
        formatNumber(event.infusionRate),
        ...series.map((points) => tableCpText(points, i)),
    ];
}

function rewriteRow(kept, texts) {
    for (let c = 0; c < texts.length; c++) {
        if (kept.texts[c] === texts[c]) {
            continue;
        }
        // The cell's own text node changes; a new one per set costs more.
        const text = kept.cells[c].firstChild;
        if (text && text.nodeType === Node.TEXT_NODE && !text.nextSibling) {
            text.data = texts[c];
        } else {
            kept.cells[c].textContent = texts[c];
        }
        kept.texts[c] = texts[c];
    }
}

// With a syringe (its figures, as the snapshot has them) each row ends with
// the bolus in mL and the rate in mL/h.
export function renderDataTable(simulationData, syringe = null) {
    const body = document.getElementById('dataTableBody');
    if (!body || !simulationData || !Array.isArray(simulationData.timeline)) {
        return;
    }
    const { timeline } = simulationData;
    const series = MODEL_LIST.map((entry) => simulationData[entry.field]);
    showSyringeColumns(syringe);
    const columns = LEADING_COLUMNS + MODEL_LIST.length + (syringe ? 2 : 0);
    if (tableRows.length !== body.childElementCount || (tableRows.length > 0 && (tableRows[0].row.parentNode !== body || tableRows[0].cells.length !== columns))) {
        // Rows put there by anything else are not this table's to keep.
        body.replaceChildren();
        tableRows = [];
    }
    while (tableRows.length > timeline.length) {
        tableRows.pop().row.remove();
    }
    const added = document.createDocumentFragment();
    for (let i = 0; i < timeline.length; i++) {
        const texts = controlRowTexts(timeline[i] || {}, series, i);
        if (syringe) {
            texts.push(...syringeRowTexts(syringe, i));
        }
        if (i < tableRows.length) {
            rewriteRow(tableRows[i], texts);
            continue;
        }
        const row = document.createElement('tr');
        const cells = texts.map((text) => appendCell(row, text));
        tableRows.push({ row, cells, texts });
        added.appendChild(row);
    }
    body.appendChild(added);
}
