// The summary's columns for the times a curve enters and leaves each band
// and falls below the chosen level: their metrics, headers and figures.
import { t } from '../i18n.js';
import { formatNumber } from '../pkCore.js';

/** The fall below the level, then each band's entry and leave, in the bands' order. */
export function bandTimeColumns(zones) {
    return [
        { metric: 'fallsBelow', fallsBelow: true },
        ...zones.flatMap((zone) => [
            { metric: `enter-${zone.zoneKey}`, enter: zone.zoneKey },
            { metric: `leave-${zone.zoneKey}`, leave: zone.zoneKey },
        ]),
    ];
}

/** A band-time column's header; undefined for the summary's other columns. */
export function bandTimeHeader(column, level) {
    if (column.fallsBelow) {
        return t('band_times.col_falls_below', { level: formatNumber(level) });
    }
    if (column.enter) {
        return t('band_times.col_enter', { band: t(`zones.${column.enter}`) });
    }
    if (column.leave) {
        return t('band_times.col_leave', { band: t(`zones.${column.leave}`) });
    }
    return undefined;
}

/**
 * A row's figure for a band-time metric, null where it has none (a band
 * never reached, still in it at the end, never above the level); undefined
 * for the summary's other metrics.
 */
export function figureOfBandTimes(row, metric) {
    if (metric === 'fallsBelow') {
        return row.fallsBelow ?? null;
    }
    const [kind, key] = metric.split(/-(.*)/s);
    if (kind === 'enter' || kind === 'leave') {
        return row[kind]?.[key] ?? null;
    }
    return undefined;
}

/**
 * Notes on a row's fall below the level how long after the timeline's `end`
 * it comes, when the curve was still above the level there: "falls below at
 * 376 min, 76 min after the timeline ends".
 */
export function noteFallAfterEnd(row, end) {
    const fall = row.cells.find((cell) => cell.metric === 'fallsBelow');
    if (row.scenario !== 'difference' && fall && typeof fall.value === 'number' && typeof end === 'number' && fall.value > end) {
        fall.note = t('band_times.after_end', { minutes: (fall.value - end).toFixed(1) });
    }
}
