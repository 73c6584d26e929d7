// The CSV report: built whole in memory, then saved through the save-file
// picker when the web view offers one, or through a data-URL download.
import { t } from './i18n.js';
import { APP_VERSION, formatNumber } from './pkCore.js';

const BOM = '\uFEFF';
const LINE_END = '\n';
const MISSING_SERIES = 'N/A';
const DEFAULT_UNIT = 'mg_kg_h';
const DEFAULT_WEIGHT = 70;
const DATA_URL_PREFIX = 'data:text/csv;charset=utf-8,';
const LINK_REMOVAL_DELAY_MS = 200;
const PICKER_FILE_TYPE = Object.freeze({
    description: 'Fichier CSV',
    accept: { 'text/csv': ['.csv'] },
});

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
    const weight = info.weight;
    const usable = typeof weight === 'number' && !Number.isNaN(weight) && weight !== 0;
    return usable ? weight : DEFAULT_WEIGHT;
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
    const headerKeys = ['col_time', 'col_bolus', 'col_infusion', 'col_domino', 'col_clements', 'col_kamp'];
    lines.push(headerKeys.map((key) => lookup(`csv.${key}`)).join(','));

    const { timeline, domino, clements, kamp } = simulationData;
    for (let i = 0; i < timeline.length; i++) {
        const event = timeline[i] || {};
        lines.push(
            [
                formatNumber(event.time),
                formatNumber(event.bolusMg),
                formatNumber(event.infusionRate),
                cpField(domino, i),
                cpField(clements, i),
                cpField(kamp, i),
            ].join(','),
        );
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

export function buildFileName(name, timestamp, extension = '.csv') {
    const tail = `_${timestamp}${extension}`;
    const room = MAX_FILE_NAME_BYTES - utf8Length(`zavrek_${tail}`);
    const slug = cutToBytes(slugify(name), Math.max(room, 0)).replace(/_+$/, '');
    return slug ? `zavrek_${slug}${tail}` : `zavrek${tail}`;
}

// Percent-encodes the UTF-8 bytes of the text, leaving letters, digits and
// - _ . ! ~ * ' ( ) as they are. Going through TextEncoder rather than
// encodeURIComponent means a stray lone surrogate in a pasted name becomes
// U+FFFD, as it does when the same text is written through the picker,
// instead of throwing.
const UNRESERVED = /[A-Za-z0-9\-_.!~*'()]/;
const HEX = '0123456789ABCDEF';

export function percentEncodeUtf8(text) {
    const bytes = new TextEncoder().encode(text);
    const parts = new Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
        const byte = bytes[i];
        const ch = String.fromCharCode(byte);
        parts[i] = byte < 0x80 && UNRESERVED.test(ch) ? ch : `%${HEX[byte >> 4]}${HEX[byte & 15]}`;
    }
    return parts.join('');
}

export function buildDataUrl(content) {
    return DATA_URL_PREFIX + percentEncodeUtf8(content);
}

function isAbort(err) {
    return Boolean(err) && err.name === 'AbortError';
}

// Resolves true when the file was written or the user dismissed the picker,
// false when the download has to take over.
async function saveThroughPicker(content, fileName) {
    let handle;
    try {
        handle = await window.showSaveFilePicker({
            suggestedName: fileName,
            types: [PICKER_FILE_TYPE],
        });
    } catch (err) {
        if (isAbort(err)) {
            return true;
        }
        console.warn('Fallback vers Data URI :', err);
        return false;
    }
    let writable;
    try {
        writable = await handle.createWritable();
        await writable.write(content);
        await writable.close();
        return true;
    } catch (err) {
        console.warn('Fallback vers Data URI :', err);
        if (writable) {
            // Leaves the chosen file as it was rather than half written.
            try {
                await writable.abort();
            } catch {
                // Already closed or broken: nothing more to undo.
            }
        }
        return false;
    }
}

function saveThroughDownload(content, fileName) {
    if (typeof document === 'undefined' || !document.body) {
        return;
    }
    const link = document.createElement('a');
    link.href = buildDataUrl(content);
    link.download = fileName;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    setTimeout(() => {
        if (link.parentNode) {
            link.parentNode.removeChild(link);
        }
    }, LINK_REMOVAL_DELAY_MS);
}

function pickerOffered() {
    return typeof window !== 'undefined' && typeof window.showSaveFilePicker === 'function';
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
        fileName = buildFileName(readName(patientInfo), getFormattedTimestamp());
    } catch {
        // The controller does not wait for the export, so a failure here must
        // not surface as an unhandled rejection.
        return;
    }
    try {
        if (pickerOffered() && (await saveThroughPicker(content, fileName))) {
            return;
        }
        saveThroughDownload(content, fileName);
    } catch {
        // The download was the last resort; there is nothing left to try.
    }
}
