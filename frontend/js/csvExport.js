// The CSV report: built whole in memory, then saved through the save-file
// picker when the web view offers one, or through a data-URL download.
import { t } from './i18n.js';
import { APP_VERSION, formatNumber, weightOrDefault } from './pkCore.js';
import { buildDataUrl as buildFileDataUrl, saveFile } from './case/fileSave.js';
import { MODEL_LIST } from './engine/models.js';

const BOM = '\uFEFF';
const LINE_END = '\n';
const MISSING_SERIES = 'N/A';
const DEFAULT_UNIT = 'mg_kg_h';
export const CSV_FILE_TYPE = Object.freeze({ description: 'Fichier CSV', mime: 'text/csv', extension: '.csv' });

// The name is the only free text in the report. A spreadsheet would run a
// name starting with = + - @ (or a tab or carriage return before one) as a
// formula, so such a name gets a leading apostrophe, the usual mark of a
// literal text cell. Quoting (RFC 4180) then keeps a comma, a quote or a line
// break from spilling into the neighbouring cells. Every other field is left
// exactly as written.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvNameField(name) {
    const inert = FORMULA_START.test(name) ? `'${name}` : name;
    if (!/[",\r\n]/.test(inert)) {
        return inert;
    }
    return `"${inert.replace(/"/g, '""')}"`;
}

function cpField(series, index) {
    if (!Array.isArray(series)) {
        return MISSING_SERIES;
    }
    const point = series[index];
    if (!point || typeof point.cp !== 'number') {
        return MISSING_SERIES;
    }
    return formatNumber(point.cp);
}

function readName(patientInfo) {
    const name = patientInfo && patientInfo.name;
    return typeof name === 'string' ? name : '';
}

// The controller hands over the weight already read (70 for an unreadable
// field); a record without a usable one is treated the same way.
function readWeight(info) {
    return weightOrDefault(typeof info.weight === 'number' ? info.weight : NaN);
}

/**
 * The report text, byte-order mark included, or null when there is nothing
 * to report. `lookup` gives the label of a catalogue key.
 */
export function buildCsvReport(simulationData, patientInfo, lookup = t, version = APP_VERSION) {
    if (!simulationData || !Array.isArray(simulationData.timeline)) {
        return null;
    }
    const info = patientInfo || {};
    const name = readName(info);
    const lines = [lookup('csv.title')];
    if (name !== '') {
        lines.push(`${lookup('patient.name_label')}:,${csvNameField(name)}`);
    }
    lines.push(`${lookup('csv.weight')}:,${formatNumber(readWeight(info))}`);
    lines.push(`${lookup('csv.unit')}:,${info.infusionUnit || DEFAULT_UNIT}`);
    lines.push(`${lookup('csv.version')}:,v${version}`);
    lines.push('');
    const headerKeys = ['col_time', 'col_bolus', 'col_infusion', ...MODEL_LIST.map((entry) => entry.columnKey)];
    lines.push(headerKeys.map((key) => lookup(`csv.${key}`)).join(','));

    const { timeline } = simulationData;
    const series = MODEL_LIST.map((entry) => simulationData[entry.field]);
    for (let i = 0; i < timeline.length; i++) {
        const event = timeline[i] || {};
        const fields = [formatNumber(event.time), formatNumber(event.bolusMg), formatNumber(event.infusionRate)];
        for (const points of series) {
            fields.push(cpField(points, i));
        }
        lines.push(fields.join(','));
    }
    return BOM + lines.join(LINE_END) + LINE_END;
}

function twoDigits(n) {
    return String(n).padStart(2, '0');
}

/** Local date and time as year_day_month_hour_minute_second. */
export function getFormattedTimestamp(date = new Date()) {
    return [
        String(date.getFullYear()),
        twoDigits(date.getDate()),
        twoDigits(date.getMonth() + 1),
        twoDigits(date.getHours()),
        twoDigits(date.getMinutes()),
        twoDigits(date.getSeconds()),
    ].join('_');
}

export function slugify(text) {
    if (!text) {
        return '';
    }
    return String(text)
        .trim()
        .toLowerCase()
        .normalize('NFD')
        .replace(/[\u0300-\u036f]/g, '')
        .replace(/[^a-z0-9]+/g, '_')
        .replace(/^_+|_+$/g, '');
}

// File systems refuse names over 255 bytes: a long patient name would make
// the save fail, so the slug gives way and the timestamp and extension stay.
const MAX_FILE_NAME_BYTES = 255;

function utf8Length(text) {
    return new TextEncoder().encode(text).length;
}

// The longest beginning of `text` within `maxBytes` of UTF-8, never splitting
// a character.
function cutToBytes(text, maxBytes) {
    let bytes = 0;
    let end = 0;
    for (const ch of text) {
        const size = utf8Length(ch);
        if (bytes + size > maxBytes) {
            break;
        }
        bytes += size;
        end += ch.length;
    }
    return text.slice(0, end);
}

export function buildFileName(name, timestamp, extension = CSV_FILE_TYPE.extension) {
    const tail = `_${timestamp}${extension}`;
    const room = MAX_FILE_NAME_BYTES - utf8Length(`zavrek_${tail}`);
    const slug = cutToBytes(slugify(name), Math.max(room, 0)).replace(/_+$/, '');
    return slug ? `zavrek_${slug}${tail}` : `zavrek${tail}`;
}

export function buildDataUrl(content) {
    return buildFileDataUrl(content, CSV_FILE_TYPE);
}

export async function exportSimulationToCSV(simulationData, patientInfo) {
    let content;
    let fileName;
    try {
        // Content and name are settled here, before any wait, so edits made
        // while the picker is open never reach the file.
        content = buildCsvReport(simulationData, patientInfo);
        if (content === null) {
            return;
        }
        fileName = buildFileName(readName(patientInfo), getFormattedTimestamp(), CSV_FILE_TYPE.extension);
    } catch {
        // The controller does not wait for the export, so a failure here must
        // not surface as an unhandled rejection.
        return;
    }
    await saveFile(content, fileName, CSV_FILE_TYPE);
}
