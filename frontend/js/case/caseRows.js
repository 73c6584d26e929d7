// Between a case record and the timeline rows the workspace edits: one row
// per point ({ time, bolusMg, perfRate }), and back to the record's entries,
// which list only what was entered at a point (a bolus other than 0, an
// explicit rate).
import { INFUSION_UNITS, hasRateEntry, readDecimalText, weightOrDefault } from '../pkCore.js';

/** The weight a case simulates with: empty, unreadable or 0 counts as 70 kg. */
export function weightOfCase(record) {
    return weightOrDefault(readDecimalText(record.weightText));
}

/** The unit a case's rates are in: mg/kg/h when none was chosen. */
export function unitOfCase(record) {
    return record.infusionUnit || INFUSION_UNITS.MG_KG_H;
}

/** The rows of a case record: one per point, with what was entered there. */
export function rowsOfCase(record) {
    const rows = [];
    for (let point = 0; point <= record.count; point++) {
        rows.push({ time: point * record.interval, bolusMg: 0, perfRate: null });
    }
    for (const entry of record.entries) {
        const row = rows[entry.point];
        if (row) {
            row.bolusMg = entry.bolusMg ?? 0;
            row.perfRate = entry.perfRate ?? null;
        }
    }
    return rows;
}

/** The entries of a case record for these rows: only what holds a value. */
export function entriesOfRows(rows) {
    const entries = [];
    rows.forEach((row, point) => {
        const entry = { point };
        if (typeof row.bolusMg === 'number' && row.bolusMg !== 0) {
            entry.bolusMg = row.bolusMg;
        }
        if (hasRateEntry(row.perfRate)) {
            entry.perfRate = row.perfRate;
        }
        if ('bolusMg' in entry || 'perfRate' in entry) {
            entries.push(entry);
        }
    });
    return entries;
}

/**
 * The rows of a new timeline (`interval`, `count`) with every entry of
 * `rows` whose time is one of its points, as entered. Gives { rows, dropped }:
 * the times of the entries that had no point, in order.
 */
export function rowsOnNewTimeline(rows, interval, count) {
    const next = rowsOfCase({ interval, count, entries: [] });
    const byTime = new Map(next.map((row) => [row.time, row]));
    const dropped = [];
    for (const row of rows) {
        const hasBolus = typeof row.bolusMg === 'number' && row.bolusMg !== 0;
        const hasRate = hasRateEntry(row.perfRate);
        if (!hasBolus && !hasRate) {
            continue;
        }
        const target = byTime.get(row.time);
        if (!target) {
            dropped.push(row.time);
            continue;
        }
        target.bolusMg = row.bolusMg;
        target.perfRate = hasRate ? row.perfRate : null;
    }
    return { rows: next, dropped };
}
