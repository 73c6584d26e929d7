// The pump sheet: what a nurse sets the pump from. One row per step the pump
// runs at one rate (engine/pumpSteps.js), with its bolus at its start, in the
// unit and in mL/h of the case's syringe, what each step gives and all given
// by its end, and where a syringe of the given volume runs out; the patient,
// the syringe and the start time above; a line to sign below. At most 40
// steps to a sheet, printed through the same print command as the report.
import { APP_VERSION, formatNumber } from '../pkCore.js';
import { getCurrentLang, t } from '../i18n.js';
import { element, byId } from '../workspace/dom.js';
import { onShortcut } from '../workspace/shortcuts.js';
import { layOutSheets } from './printPages.js';
import { pumpSteps } from '../engine/pumpSteps.js';
import { clockAt, mlText } from '../engine/syringe.js';
import { SHORT_UNIT_NAMES } from '../engine/rateUnits.js';
import { languageOf } from '../text/languages.js';
import {
    buildClosing,
    formatPrintDate,
    modeLabel,
    pagedTable,
    patientNameOf,
    printBuilt,
    printContainer,
    runningHeaderOf,
    showPrintTitle,
} from './printReport.js';

export const STEPS_PER_SHEET = 40;
const NO_VALUE = '-';

// Masses to 0.01 mg, and minutes to 0.1 min: what a sheet can be read to.
const hundredths = (value) => formatNumber(Math.round(value * 100) / 100);
const tenths = (value) => formatNumber(Math.round(value * 10) / 10);

function minutesText(from, to) {
    return from === to ? `${formatNumber(from)} min` : `${formatNumber(from)}–${formatNumber(to)} min`;
}

function emptyText(minutes, startClock) {
    const clock = startClock ? clockAt(startClock, minutes) : null;
    return clock ? t('pump.empty_at_clock', { time: tenths(minutes), clock }) : t('pump.empty_at', { time: tenths(minutes) });
}

/**
 * The sheet's table for a snapshot: { headers, rows } as texts, one row per
 * pump step, the clock and mL columns only when the case has a start time
 * and a syringe.
 */
export function pumpSheetTable(snapshot) {
    const { syringe, startClock, infusionUnit, weightKg } = snapshot;
    const unit = SHORT_UNIT_NAMES[infusionUnit] || SHORT_UNIT_NAMES.mg_kg_h;
    const steps = pumpSteps(snapshot.data.timeline, infusionUnit, weightKg, syringe);
    const volumeUnit = syringe ? 'mL' : 'mg';
    const headers = [t('pump.col_time')];
    if (startClock) {
        headers.push(t('pump.col_clock'));
    }
    headers.push(t('pump.col_bolus', { unit: 'mg' }));
    if (syringe) {
        headers.push(t('pump.col_bolus', { unit: 'mL' }));
    }
    headers.push(t('pump.col_rate', { unit }));
    if (syringe) {
        headers.push(t('pump.col_rate', { unit: 'mL/h' }));
    }
    headers.push(t('pump.col_given', { unit: volumeUnit }), t('pump.col_total', { unit: volumeUnit }));
    if (syringe && syringe.volumeMl !== null) {
        headers.push(t('pump.col_empty'));
    }
    const rows = steps.map((step) => {
        const cells = [minutesText(step.from, step.to)];
        if (startClock) {
            const from = clockAt(startClock, step.from);
            cells.push(step.from === step.to ? from : `${from}–${clockAt(startClock, step.to)}`);
        }
        cells.push(step.bolusMg > 0 ? formatNumber(step.bolusMg) : NO_VALUE);
        if (syringe) {
            cells.push(step.bolusMg > 0 ? mlText(step.bolusMl) : NO_VALUE);
        }
        cells.push(step.rate === null ? NO_VALUE : formatNumber(step.rate));
        if (syringe) {
            cells.push(step.rate === null ? NO_VALUE : mlText(step.mlPerHour));
        }
        if (syringe) {
            cells.push(mlText(step.givenMl), mlText(step.totalMl));
        } else {
            cells.push(hundredths(step.givenMg), hundredths(step.totalMg));
        }
        if (syringe && syringe.volumeMl !== null) {
            cells.push(step.emptyAt.map((minutes) => emptyText(minutes, startClock)).join(', '));
        }
        return cells;
    });
    return { headers, rows };
}

function buildHeading(now) {
    const heading = element('header', 'pr-heading');
    const title = element('div', 'pr-title');
    title.append(element('span', 'pr-program', `Zavrek v${APP_VERSION}`), element('span', 'pr-report-title', t('pump.title')));
    heading.append(title, element('div', 'pr-date', t('print.printed_on', { date: formatPrintDate(now, getCurrentLang()) })));
    return heading;
}

function buildPatient(state) {
    const { snapshot } = state;
    const fields = [
        [t('patient.name_label'), patientNameOf(state)],
        [t('patient.weight_label'), formatNumber(snapshot.weightKg)],
        [t('print.mode_label'), modeLabel(snapshot.mode)],
        [t('patient.infusion_unit_label'), t(`units.${snapshot.infusionUnit}`)],
    ];
    if (snapshot.syringe) {
        fields.push([t('pump.concentration'), t('syringe.mg_per_ml', { value: formatNumber(snapshot.syringe.mgPerMl) })]);
        if (snapshot.syringe.volumeMl !== null) {
            fields.push([t('pump.volume'), `${formatNumber(snapshot.syringe.volumeMl)} mL`]);
        }
    }
    if (snapshot.startClock) {
        fields.push([t('pump.start'), snapshot.startClock]);
    }
    const list = element('dl', 'pr-patient');
    fields.forEach(([label, value], i) => {
        const item = element('div', 'pr-field');
        const shown = element('dd');
        // The name is the user's text: a direction mark in it stays inside it.
        shown.appendChild(i === 0 ? element('bdi', '', value) : document.createTextNode(value));
        if (i === 0) {
            shown.className = 'pr-name';
        }
        item.append(element('dt', '', label), shown);
        list.appendChild(item);
    });
    return list;
}

/** Builds the pump sheet of `state` (the case of this moment) into the print container. */
export function renderPumpSheet(state, now = new Date()) {
    const container = printContainer();
    container.lang = languageOf(getCurrentLang())?.tag ?? getCurrentLang();
    const { snapshot } = state;
    const { headers, rows } = pumpSheetTable(snapshot);
    const flow = [{ block: buildHeading(now) }, { block: buildPatient(state) }];
    if (!snapshot.syringe) {
        flow.push({ block: element('p', 'pr-empty', t('pump.no_syringe')) });
    }
    if (rows.length === 0) {
        flow.push({ block: element('p', 'pr-empty', t('print.schedule_empty')) }, { block: buildClosing() });
    }
    for (let first = 0; first < rows.length; first += STEPS_PER_SHEET) {
        const part = rows.slice(first, first + STEPS_PER_SHEET);
        const last = first + STEPS_PER_SHEET >= rows.length;
        const table = pagedTable('pr-pump', t('pump.steps_title'), headers, part, { closing: last ? buildClosing() : null, fewestRows: 3 });
        flow.push({ table, newSheet: first > 0 });
    }
    layOutSheets(container, flow, {
        runningHeader: runningHeaderOf({ patientName: snapshot.record.patientName, weight: snapshot.weightKg }, now),
        pageLabel: (page, pages) => t('print.page_of', { page: String(page), pages: String(pages) }),
    });
    showPrintTitle(t('pump.title'));
    return container;
}

/** Wires "Print pump sheet" and Ctrl+Shift+P; `getState()` as the report's. */
export function initPumpSheet(getState) {
    const print = () => printBuilt(() => renderPumpSheet(getState()));
    byId('btnPumpSheet')?.addEventListener('click', print);
    onShortcut('pumpSheet', print);
}
