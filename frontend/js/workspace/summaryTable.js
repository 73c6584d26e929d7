// The case summary under the control table: for each ticked model the peak
// and its time, the Cp at the last point, the AUC and the minutes in each band
// of the mode in force, and for the case the ketamine given; with a reference
// case, its figures and the differences beside. People read rounded figures;
// each figure's cell carries the unrounded one too (data-value), with what it
// is (data-model, data-metric, data-scenario), for anything that reads the
// table rather than looks at it. The same rows make the copied text.

import { CLINICAL_THRESHOLDS, MODES } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { referenceFormName } from '../case/referenceCase.js';
import { t } from '../i18n.js';
import { element } from './dom.js';
import { bandTimeColumns, bandTimeHeader, figureOfBandTimes, noteFallAfterEnd } from './summaryBandTimes.js';

export const SUMMARY_TABLE_ID = 'caseSummary';
export const BAND_TIMES_TABLE_ID = 'caseBandTimes';

// Decimals shown (and copied) for each metric.
const DECIMALS = { peak: 0, peakTime: 1, last: 0, auc: 1, fallsBelow: 1, band: 1, doseMg: 1, doseMgKg: 2 };

function decimalsOf(metric) {
    return /^(band|enter|leave)-/.test(metric) ? DECIMALS.band : DECIMALS[metric];
}

// A figure rounded for reading, with a decimal point whatever the language,
// so that it pastes into a spreadsheet as a number; never "-0".
export function roundedText(value, decimals, signed = false) {
    if (typeof value !== 'number' || !Number.isFinite(value)) {
        return '';
    }
    let text = value.toFixed(decimals);
    if (Number(text) === 0) {
        text = (0).toFixed(decimals);
    }
    return signed && Number(text) > 0 ? `+${text}` : text;
}

function zonesOf(mode) {
    return (CLINICAL_THRESHOLDS[mode] || CLINICAL_THRESHOLDS[MODES.ESKETAMINE]).zones;
}

function metricsOf(mode) {
    return [
        { metric: 'peak', header: 'summary.col_peak' },
        { metric: 'peakTime', header: 'summary.col_peak_time' },
        { metric: 'last', header: 'summary.col_last' },
        { metric: 'auc', header: 'summary.col_auc' },
        ...zonesOf(mode).map((zone) => ({ metric: `band-${zone.zoneKey}`, band: zone.zoneKey })),
    ];
}

function figureOf(row, metric) {
    const bandTime = figureOfBandTimes(row, metric);
    if (bandTime !== undefined) {
        return bandTime;
    }
    return metric.startsWith('band-') ? row.bands[metric.slice(5)] : row[metric];
}

function headerText(column, level) {
    return bandTimeHeader(column, level) ?? (column.band ? t('summary.col_band', { band: t(`zones.${column.band}`) }) : t(column.header));
}

function percentOf(current, reference) {
    return typeof current === 'number' && typeof reference === 'number' && reference !== 0
        ? ((current - reference) / Math.abs(reference)) * 100
        : null;
}

// The header and a row per ticked model and case for `columns`: the figures
// of the case, and with a reference its figures and the differences.
function modelRowsLayout(columns, current, reference, referenceForm) {
    const withReference = Boolean(reference);
    const headers = [
        t('summary.col_model'),
        ...(withReference ? [t('summary.col_case')] : []),
        ...columns.map((column) => headerText(column, current.level)),
    ];
    const rows = [];
    const scenarioRow = (model, scenario, source) => ({
        model: model.key,
        scenario,
        label: model.label,
        cells: columns.map(({ metric }) => {
            const value = source ? figureOf(source, metric) : null;
            return { metric, value, text: roundedText(value, decimalsOf(metric)) };
        }),
    });
    const differenceRow = (model, now, before) => ({
        model: model.key,
        scenario: 'difference',
        label: model.label,
        cells: columns.map(({ metric }) => {
            const a = now ? figureOf(now, metric) : null;
            const b = before ? figureOf(before, metric) : null;
            const value = typeof a === 'number' && typeof b === 'number' ? a - b : null;
            const percent = percentOf(a, b);
            const digits = decimalsOf(metric);
            const text = value === null ? '' : roundedText(value, digits, true);
            return { metric, value, percent, text: percent === null ? text : `${text} (${roundedText(percent, 1, true)} %)` };
        }),
    });
    for (const entry of MODEL_LIST) {
        const now = current.models.find((row) => row.key === entry.key);
        if (!now) {
            continue;
        }
        const model = { key: entry.key, label: entry.model.name };
        rows.push(scenarioRow(model, 'current', now));
        if (withReference) {
            const before = reference.models.find((row) => row.key === entry.key);
            const pinned = scenarioRow(model, 'reference', before);
            if (referenceForm) {
                pinned.scenarioLabel = t('comparison.reference_form', { form: referenceForm });
            }
            rows.push(pinned, differenceRow(model, now, before));
        }
    }
    return { withReference, headers, rows };
}

/**
 * When each model enters and leaves each band and falls below the level, as
 * a table of the same shape (summaryLayout) with no dose part, and the
 * level and the bands it times.
 */
export function bandTimesLayout(current, reference, mode, referenceForm) {
    const zones = zonesOf(mode);
    const layout = modelRowsLayout(bandTimeColumns(zones), current, reference, referenceForm);
    const ends = { current: current.end, reference: reference ? reference.end : undefined };
    for (const row of layout.rows) {
        noteFallAfterEnd(row, ends[row.scenario]);
    }
    return { ...layout, doseHeaders: [], doseRows: [], level: current.level, zones };
}

/**
 * The table as plain data: { headers, rows, doseHeaders, doseRows }, each
 * row { model, scenario, label, cells: [{ metric, value, text, percent? }] }.
 * `current` and `reference` are summaries (summarizeCase), the reference's
 * absent when there is none.
 */
export function summaryLayout(current, reference, mode, referenceForm) {
    const { withReference, headers, rows } = modelRowsLayout(metricsOf(mode), current, reference, referenceForm);
    const doseColumns = ['doseMg', 'doseMgKg'];
    const doseHeaders = ['', ...(withReference ? [t('summary.col_case')] : []), t('summary.col_dose_mg'), t('summary.col_dose_mgkg')];
    const doseRow = (scenario, source) => ({
        model: 'case',
        scenario,
        label: t('summary.dose_label'),
        cells: doseColumns.map((metric) => ({ metric, value: source[metric], text: roundedText(source[metric], decimalsOf(metric)) })),
    });
    const doseRows = [doseRow('current', current)];
    if (withReference) {
        const pinned = doseRow('reference', reference);
        if (referenceForm) {
            pinned.scenarioLabel = t('comparison.reference_form', { form: referenceForm });
        }
        doseRows.push(pinned);
        doseRows.push({
            model: 'case',
            scenario: 'difference',
            label: t('summary.dose_label'),
            cells: doseColumns.map((metric) => {
                const a = current[metric];
                const b = reference[metric];
                const value = typeof a === 'number' && typeof b === 'number' ? a - b : null;
                const percent = percentOf(a, b);
                const text = value === null ? '' : roundedText(value, decimalsOf(metric), true);
                return { metric, value, percent, text: percent === null ? text : `${text} (${roundedText(percent, 1, true)} %)` };
            }),
        });
    }
    return { withReference, headers, rows, doseHeaders, doseRows };
}

// ---------------------------------------------------------------- the page

// A reference's rows say which drug form it was pinned in.
function scenarioText(scenario, row = {}) {
    return row.scenarioLabel || t(`summary.${scenario}`);
}

function appendRow(body, row, withReference, spanAfter = 0) {
    const tr = element('tr', `summary-${row.scenario}`);
    tr.dataset.scenario = row.scenario;
    const label = element('th', 'summary-label', row.label);
    label.scope = 'row';
    tr.appendChild(label);
    if (withReference) {
        tr.appendChild(element('td', 'summary-scenario', scenarioText(row.scenario, row)));
    }
    for (const cell of row.cells) {
        const td = element('td', '', cell.text);
        td.dataset.model = row.model;
        td.dataset.metric = cell.metric;
        td.dataset.scenario = row.scenario;
        if (typeof cell.value === 'number') {
            td.dataset.value = String(cell.value);
        }
        if (typeof cell.percent === 'number') {
            td.dataset.percent = String(cell.percent);
        }
        if (cell.note) {
            td.title = cell.note;
        }
        tr.appendChild(td);
    }
    if (spanAfter > 0) {
        const filler = element('td');
        filler.colSpan = spanAfter;
        tr.appendChild(filler);
    }
    body.appendChild(tr);
}

// What a table's cells are, apart from their figures: when a new layout has
// the same, only the figures that changed are written, as the control table
// does, so a keystroke does not rebuild the table's cells (and their style
// and layout) for a few new numbers.
function shapeOf(layout) {
    const rowShape = (row) => `${row.model}/${row.scenario}/${row.label}/${row.scenarioLabel || ''}:${row.cells.map((cell) => cell.metric).join(',')}`;
    return [layout.headers.join('\t'), ...layout.rows.map(rowShape), layout.doseHeaders.join('\t'), ...layout.doseRows.map(rowShape)].join('\n');
}

const shapes = new WeakMap();

function setData(cell, name, value) {
    const text = typeof value === 'number' ? String(value) : undefined;
    if (cell.dataset[name] !== text) {
        if (text === undefined) {
            delete cell.dataset[name];
        } else {
            cell.dataset[name] = text;
        }
    }
}

function rewriteFigures(table, layout) {
    const cells = table.querySelectorAll('td[data-metric]');
    let i = 0;
    for (const row of [...layout.rows, ...layout.doseRows]) {
        for (const figure of row.cells) {
            const cell = cells[i++];
            if (cell.textContent !== figure.text) {
                cell.textContent = figure.text;
            }
            setData(cell, 'value', figure.value);
            setData(cell, 'percent', figure.percent);
            if (cell.title !== (figure.note || '')) {
                cell.title = figure.note || '';
            }
        }
    }
}

/** Fills `table` with the layout (summaryLayout): the models, then the dose. */
export function fillSummaryTable(table, layout) {
    const shape = shapeOf(layout);
    if (shapes.get(table) === shape && table.querySelector('thead')) {
        rewriteFigures(table, layout);
        return;
    }
    shapes.set(table, shape);
    table.classList.toggle('summary-with-reference', layout.withReference);
    const head = element('thead');
    const headRow = element('tr');
    for (const text of layout.headers) {
        const th = element('th', '', text);
        th.scope = 'col';
        headRow.appendChild(th);
    }
    head.appendChild(headRow);
    const body = element('tbody');
    for (const row of layout.rows) {
        appendRow(body, row, layout.withReference);
    }
    if (layout.doseHeaders.length === 0) {
        table.replaceChildren(head, body);
        return;
    }
    const dose = element('tbody', 'summary-dose');
    const doseHead = element('tr');
    layout.doseHeaders.forEach((text, i) => {
        const th = element(i === 0 ? 'td' : 'th', '', text);
        if (i > 0) {
            th.scope = 'col';
        }
        doseHead.appendChild(th);
    });
    const spanAfter = layout.headers.length - layout.doseHeaders.length;
    if (spanAfter > 0) {
        doseHead.appendChild(Object.assign(element('td'), { colSpan: spanAfter }));
    }
    dose.appendChild(doseHead);
    for (const row of layout.doseRows) {
        appendRow(dose, row, layout.withReference, spanAfter);
    }
    table.replaceChildren(head, body, dose);
}

/**
 * The layout as tab-separated text: a header row, a row per model and case,
 * the differences in figures and in per cent, then the dose under a header of
 * its own; rounded as shown, with a decimal point.
 */
export function summaryText(layout) {
    const lines = [layout.headers.join('\t')];
    const rowLines = (row) => {
        const lead = [row.label, ...(layout.withReference ? [scenarioText(row.scenario, row)] : [])];
        if (row.scenario !== 'difference') {
            return [[...lead, ...row.cells.map((cell) => cell.text)].join('\t')];
        }
        const absolute = row.cells.map((cell) => roundedText(cell.value, decimalsOf(cell.metric)));
        const percent = row.cells.map((cell) => roundedText(cell.percent, 1));
        return [[...lead, ...absolute].join('\t'), [row.label, t('summary.difference_percent'), ...percent].join('\t')];
    };
    for (const row of layout.rows) {
        lines.push(...rowLines(row));
    }
    if (layout.doseHeaders.length > 0) {
        lines.push('', layout.doseHeaders.join('\t'));
        for (const row of layout.doseRows) {
            lines.push(...rowLines(row));
        }
    }
    return `${lines.join('\n')}\n`;
}

// What both tables compare: the case's summary, its reference's if any, the
// mode and the reference's drug form.
function comparedSummaries(snapshot) {
    const referenceSummary = snapshot.reference ? snapshot.reference.summary : null;
    return [snapshot.summary, referenceSummary, snapshot.mode, referenceFormName(snapshot.reference)];
}

/**
 * The summary of a simulation's snapshot beside its reference, if any: the
 * one layout the table, the copy and the printed report show.
 */
export function summaryLayoutOf(snapshot) {
    return summaryLayout(...comparedSummaries(snapshot));
}

/**
 * Both tables of a snapshot's summary, from its one reckoning of the curves:
 * { summary (summaryLayout), bandTimes (bandTimesLayout) }.
 */
export function summaryLayoutsOf(snapshot) {
    const compared = comparedSummaries(snapshot);
    return { summary: summaryLayout(...compared), bandTimes: bandTimesLayout(...compared) };
}

/** Both tables as the copied text: the summary, then the band times. */
export function summaryTexts(layouts) {
    return `${summaryText(layouts.summary)}\n${summaryText(layouts.bandTimes)}`;
}

/**
 * Shows the summary of a snapshot. A notice of an earlier copy goes: it
 * spoke of another table.
 */
export function showCaseSummary(snapshot) {
    const table = document.getElementById(SUMMARY_TABLE_ID);
    if (!table) {
        return;
    }
    const layouts = summaryLayoutsOf(snapshot);
    fillSummaryTable(table, layouts.summary);
    const bandTimes = document.getElementById(BAND_TIMES_TABLE_ID);
    if (bandTimes) {
        fillSummaryTable(bandTimes, layouts.bandTimes);
    }
    document.getElementById('summaryCopyNotice')?.classList.add('hidden');
}
