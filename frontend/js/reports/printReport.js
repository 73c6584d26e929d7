// The printed report of the case: heading, patient, the chart drawn again
// for paper, the dosing schedule, the control table of every point and a
// closing note. It lives in a container of its own that only the print style
// sheet shows, is built just before printing (by the page's own print command
// or by the browser's) and emptied afterwards.

import { APP_VERSION, MODES, formatNumber } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { getCurrentLang, t } from '../i18n.js';
import { renderChartSnapshot } from '../chart/chartSnapshot.js';
import { fillSummaryTable, summaryLayoutOf } from '../workspace/summaryTable.js';
import { buildBandTimes } from './printBandTimes.js';
import { buildTargets } from './printTargets.js';
import { referenceInfoText } from '../case/referenceCase.js';
import { renderScheduleStrip } from '../chart/scheduleStrip.js';
import { element } from '../workspace/dom.js';
import { layOutSheets } from './printPages.js';
import { LANGUAGES, languageOf } from '../text/languages.js';
import { onShortcut } from '../workspace/shortcuts.js';
import { controlRowTexts } from '../workspace/controlTable.js';
import { mlText } from '../engine/syringe.js';

export const PRINT_CONTAINER_ID = 'printReport';

// The chart on paper: CSS pixels of the drawing (which set the size of its
// text against the page width) and the device pixels per CSS pixel, about
// 300 dots per inch once stretched over an A4 or Letter text width.
const PRINT_CHART = Object.freeze({ width: 760, height: 360, pixelRatio: 3 });
const PRINT_CHART_COLORS = Object.freeze({ text: '#1e293b', grid: 'rgba(15, 23, 42, 0.15)', legend: '#0f172a' });

const NO_VALUE = '-';

export function formatPrintDate(date, lang) {
    const locale = (languageOf(lang) || LANGUAGES[0]).dateLocale;
    return new Intl.DateTimeFormat(locale, { dateStyle: 'long', timeStyle: 'short' }).format(date);
}

/**
 * The schedule as it runs, for paper: each bolus at its own minute, and each
 * rate entered as the interval it acts over, from the start of the interval
 * ending at its point to the next entry (a rate acts over the interval that
 * ends where it is entered, and is carried on). A stop is the end of the
 * interval before it, so an entered 0 has no line of its own. The unit is
 * shown only on the lines that carry a rate.
 */
export function buildScheduleRows(timeline, syringe = null) {
    const valid = Array.isArray(timeline) ? timeline.map((event, index) => ({ event, index })).filter(({ event }) => event && typeof event.time === 'number') : [];
    const events = valid.map(({ event }) => event);
    // With a syringe, each line also gives its bolus in mL and its rate in mL/h.
    const figures = (index) => (syringe && syringe.points[valid[index].index]) || null;
    const lines = [];
    events.forEach((event, index) => {
        if (typeof event.bolusMg === 'number' && event.bolusMg !== 0) {
            const line = { start: event.time, order: 0, time: `${formatNumber(event.time)} min`, bolus: formatNumber(event.bolusMg), rate: NO_VALUE, hasRate: false };
            if (syringe) {
                Object.assign(line, { bolusMl: event.bolusMg > 0 && figures(index) ? mlText(figures(index).bolusMl) : NO_VALUE, rateMlH: NO_VALUE });
            }
            lines.push(line);
        }
        if (!event.isExplicit || typeof event.infusionRate !== 'number' || event.infusionRate === 0) {
            return;
        }
        const from = events[Math.max(index - 1, 0)].time;
        let last = index;
        while (last + 1 < events.length && !events[last + 1].isExplicit) {
            last++;
        }
        const to = events[last].time;
        // A rate at the first point overtaken by one at the next acts over nothing.
        if (to <= from) {
            return;
        }
        const line = { start: from, order: 1, time: `${formatNumber(from)}–${formatNumber(to)} min`, bolus: NO_VALUE, rate: formatNumber(event.infusionRate), hasRate: true };
        if (syringe) {
            Object.assign(line, { bolusMl: NO_VALUE, rateMlH: figures(index) ? mlText(figures(index).rateMlH) : NO_VALUE });
        }
        lines.push(line);
    });
    lines.sort((a, b) => a.start - b.start || a.order - b.order);
    return lines.map(({ start, order, ...line }) => line);
}

/** Every point of the simulation as the cell texts of the control table. */
export function buildControlRows(simulationData) {
    if (!simulationData || !Array.isArray(simulationData.timeline)) {
        return [];
    }
    const series = MODEL_LIST.map((entry) => simulationData[entry.field]);
    return simulationData.timeline.map((event, index) => controlRowTexts(event || {}, series, index));
}

// ---------------------------------------------------------------- building

function tableRow(cells, tag = 'td') {
    const row = element('tr');
    for (const text of cells) {
        row.appendChild(element(tag, '', text));
    }
    return row;
}

// A table of the report as the pages take it: its rows, and a part of it for
// each sheet it runs over, every part under the column headers, the first
// also under the section's title.
export function pagedTable(className, title, headers, rows, { closing = null, fewestRows = 1 } = {}) {
    return {
        rows: rows.map((cells) => tableRow(cells)),
        closing,
        fewestRows,
        makePart(first) {
            const section = element('section', className);
            if (first) {
                section.appendChild(element('h2', '', title));
            }
            const table = element('table', 'pr-table');
            const head = element('thead');
            head.appendChild(tableRow(headers, 'th'));
            const body = element('tbody');
            table.append(head, body);
            section.appendChild(table);
            return { section, body };
        },
    };
}

// The print date is in every page's running header, the first one's too:
// written again here, it appeared twice on the first page.
function buildHeading() {
    const heading = element('header', 'pr-heading');
    const title = element('div', 'pr-title');
    title.append(element('span', 'pr-program', `Zavrek v${APP_VERSION}`), element('span', 'pr-report-title', t('print.title')));
    heading.append(title);
    return heading;
}

export function modeLabel(mode) {
    return mode === MODES.RACEMIQUE ? t('nav.mode_rac') : t('nav.mode_esk');
}

// The syringe the schedule's mL are of, when the case has one.
function syringeFields(snapshot) {
    const syringe = snapshot && snapshot.syringe;
    if (!syringe) {
        return [];
    }
    const fields = [['syringe.concentration_print', t('syringe.mg_per_ml', { value: formatNumber(syringe.mgPerMl) })]];
    if (syringe.volumeMl !== null) {
        fields.push(['syringe.volume_print', `${formatNumber(syringe.volumeMl)} mL`]);
    }
    return fields;
}

function buildPatient(state) {
    const list = element('dl', 'pr-patient');
    const name = patientNameOf(state);
    const fields = [
        ['patient.name_label', name],
        ['patient.weight_label', formatNumber(state.weight)],
        ['patient.infusion_unit_label', t(`units.${state.infusionUnit}`)],
        ['print.mode_label', modeLabel(state.mode)],
        ...syringeFields(state.snapshot),
    ];
    for (const [key, value] of fields) {
        const item = element('div', 'pr-field');
        const shown = element('dd');
        if (key === 'patient.name_label') {
            // The name is the user's text: a direction mark in it stays
            // inside it, and a long one ends with an ellipsis on its line.
            shown.className = 'pr-name';
            shown.appendChild(element('bdi', '', value));
        } else {
            shown.textContent = value;
        }
        item.append(element('dt', '', t(key)), shown);
        list.appendChild(item);
    }
    return list;
}

function buildChart(state) {
    const canvas = renderChartSnapshot(state.snapshot, {
        ...PRINT_CHART,
        colors: PRINT_CHART_COLORS,
        background: '#ffffff',
        hidden: state.chartWindow ? state.chartWindow.hidden : [],
        scale: state.chartWindow ? state.chartWindow.scale : 'whole',
    });
    if (!canvas) {
        return null;
    }
    canvas.className = 'pr-chart';
    return canvas;
}

// The schedule strip under the printed chart, on its time axis.
function buildStrip(state, chart) {
    if (!chart || !chart.plotArea || !state.simulationData) {
        return null;
    }
    const strip = renderScheduleStrip({
        width: PRINT_CHART.width,
        ...chart.plotArea,
        pixelRatio: PRINT_CHART.pixelRatio,
        timeline: state.simulationData.timeline,
        unit: state.infusionUnit,
        colors: PRINT_CHART_COLORS,
    });
    strip.className = 'pr-strip';
    return strip;
}

function buildSchedule(state) {
    const syringe = (state.snapshot && state.snapshot.syringe) || null;
    const rows = buildScheduleRows(state.simulationData && state.simulationData.timeline, syringe);
    if (rows.length === 0) {
        const section = element('section', 'pr-schedule');
        section.append(element('h2', '', t('print.schedule_title')), element('p', 'pr-empty', t('print.schedule_empty')));
        return { block: section };
    }
    const unit = t(`units.${state.infusionUnit}`);
    const headers = [t('table.col_time'), t('table.col_bolus'), t('print.col_rate'), t('print.col_unit')];
    const cells = rows.map((row) => [row.time, row.bolus, row.rate, row.hasRate ? unit : '']);
    if (syringe) {
        headers.push(t('syringe.col_bolus_ml'), t('syringe.col_rate_ml_h'));
        rows.forEach((row, i) => cells[i].push(row.bolusMl, row.rateMlH));
    }
    // Its title and a few lines at least, or it starts the next page.
    return { table: pagedTable('pr-schedule', t('print.schedule_title'), headers, cells, { fewestRows: 3 }) };
}

// The control table starts a page of its own, so the first one is the plan;
// the closing note and the signature line follow its last row.
function buildControlTable(state) {
    const headers = [t('table.col_time'), t('table.col_bolus'), t('table.col_infusion'), ...MODEL_LIST.map((entry) => t(`table.${entry.columnKey}`))];
    const table = pagedTable('pr-control', t('print.table_title'), headers, buildControlRows(state.simulationData), { closing: buildClosing() });
    return { table, newSheet: true };
}

// The case summary, with the reference it is compared with.
function buildSummary(state) {
    if (!state.snapshot) {
        return null;
    }
    const layout = summaryLayoutOf(state.snapshot);
    const section = element('section', 'pr-summary');
    section.appendChild(element('h2', '', t('summary.title')));
    const reference = referenceInfoText(state.snapshot.reference, state.snapshot.mode);
    if (reference) {
        section.appendChild(element('p', 'pr-reference', reference));
    }
    const table = element('table', 'pr-table pr-summary-table');
    fillSummaryTable(table, layout);
    section.appendChild(table);
    return section;
}

export function printContainer() {
    let container = document.getElementById(PRINT_CONTAINER_ID);
    if (!container) {
        container = element('div');
        container.id = PRINT_CONTAINER_ID;
        document.body.appendChild(container);
    }
    return container;
}

// The closing note, and under it the line where the clinician who used the
// figures names and signs.
export function buildClosing() {
    const closing = element('div', 'pr-closing');
    const signature = element('div', 'pr-signature');
    signature.append(element('span', 'pr-signature-label', t('print.signature')), element('span', 'pr-signature-line'));
    closing.append(element('footer', 'pr-footer', t('print.footer')), signature);
    return closing;
}

export function patientNameOf(state) {
    return typeof state.patientName === 'string' && state.patientName.trim() !== '' ? state.patientName : NO_VALUE;
}

// Whose report a page is: the patient, the weight and the print date, at the
// top of every page, so that a page taken out of the report still says so.
export function runningHeaderOf(state, now) {
    const texts = [`${formatNumber(state.weight)} kg`, t('print.printed_on', { date: formatPrintDate(now, getCurrentLang()) })];
    return () => {
        const line = element('div', 'pr-running');
        line.append(element('bdi', 'pr-running-name', patientNameOf(state)), ...texts.map((text) => element('span', '', text)));
        return line;
    };
}

// The document's own title while a report is built: the PDF a printer writes
// takes it as its title.
let titleBeforeReport = null;

/** Builds the report of `state` (the case of this moment) into its container. */
export function renderPrintReport(state, now = new Date()) {
    const container = printContainer();
    container.lang = languageOf(getCurrentLang())?.tag ?? getCurrentLang();
    const chart = buildChart(state);
    // The chart and its strip share one block: the strip is read on the
    // chart's time axis.
    const figure = element('div', 'pr-figure');
    figure.append(...[chart, buildStrip(state, chart)].filter(Boolean));
    const blocks = [buildHeading(), buildPatient(state), figure, buildSummary(state), buildBandTimes(state)].filter(Boolean);
    const flow = [...blocks.map((block) => ({ block })), buildSchedule(state), buildTargets(state), buildControlTable(state)].filter(Boolean);
    layOutSheets(container, flow, {
        runningHeader: runningHeaderOf(state, now),
        pageLabel: (page, pages) => t('print.page_of', { page: String(page), pages: String(pages) }),
    });
    showPrintTitle(t('print.title'));
    return container;
}

/** The document's title while a sheet for paper is built, until clearPrintReport. */
export function showPrintTitle(title) {
    if (titleBeforeReport === null) {
        titleBeforeReport = document.title;
    }
    document.title = title;
}

export function clearPrintReport() {
    const container = document.getElementById(PRINT_CONTAINER_ID);
    if (container) {
        container.replaceChildren();
    }
    if (titleBeforeReport !== null) {
        document.title = titleBeforeReport;
        titleBeforeReport = null;
    }
}

// ---------------------------------------------------------------- printing

let readState = null;
// Set while the page's own print command runs, so the browser's beforeprint
// does not build the same report a second time.
let builtForThisPrint = false;
// Set from the page's own print command until the printing is over: what it
// built (the report or the pump sheet) is what prints, also where the
// browser's beforeprint comes only after the command has returned.
let awaitingPrint = false;

export function printCase() {
    if (readState) {
        printBuilt(() => renderPrintReport(readState()));
    }
}

/**
 * Prints what `build()` puts in the print container, through the same print
 * command as the report: the browser's beforeprint then builds nothing else.
 */
export function printBuilt(build) {
    build();
    awaitingPrint = true;
    builtForThisPrint = true;
    try {
        window.print();
    } finally {
        builtForThisPrint = false;
    }
}

/**
 * Wires the print button, Ctrl+P and the browser's own print command.
 * `getState()` gives the case of this moment: { snapshot, chartWindow,
 * simulationData, patientName, weight, infusionUnit, mode }.
 */
export function initPrintReport(getState) {
    readState = getState;
    const button = document.getElementById('btnPrint');
    if (button) {
        button.addEventListener('click', printCase);
    }
    onShortcut('print', () => printCase());
    window.addEventListener('beforeprint', () => {
        if (!builtForThisPrint && !awaitingPrint) {
            renderPrintReport(readState());
        }
    });
    window.addEventListener('afterprint', () => {
        awaitingPrint = false;
        clearPrintReport();
    });
}
