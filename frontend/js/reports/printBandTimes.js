// The printed report's lines of when each model enters and leaves each band
// and falls below the chosen level: the figures of the summary's band-time
// table, a line per model and case, so that they find room on the plan's
// page under the summary.
import { formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';
import { element } from '../workspace/dom.js';
import { summaryLayoutsOf } from '../workspace/summaryTable.js';

// One row of the band-time table in words: the fall, then each band reached
// with its entry and the end of its last stay (open while still in it).
function rowText(row, layout) {
    const byMetric = new Map(row.cells.map((cell) => [cell.metric, cell]));
    const parts = [];
    const fall = byMetric.get('fallsBelow');
    if (fall && fall.text !== '') {
        const text = t('band_times.print_falls', { level: formatNumber(layout.level), time: fall.text });
        parts.push(fall.note ? `${text} (${fall.note})` : text);
    }
    for (const zone of layout.zones) {
        const enter = byMetric.get(`enter-${zone.zoneKey}`);
        if (enter && enter.text !== '') {
            const leave = byMetric.get(`leave-${zone.zoneKey}`);
            const band = t(`zones.${zone.zoneKey}`);
            parts.push(
                leave && leave.text !== ''
                    ? t('band_times.print_band', { band, enter: enter.text, leave: leave.text })
                    : t('band_times.print_band_open', { band, enter: enter.text }),
            );
        }
    }
    return parts.join(' · ');
}

export function buildBandTimes(state) {
    if (!state.snapshot) {
        return null;
    }
    const layout = summaryLayoutsOf(state.snapshot).bandTimes;
    const section = element('section', 'pr-band-times');
    section.appendChild(element('h2', '', t('band_times.title_print')));
    for (const row of layout.rows) {
        if (row.scenario === 'difference') {
            continue;
        }
        const lead = layout.withReference ? `${row.label}, ${t(`summary.${row.scenario}`)}` : row.label;
        const line = element('p', 'pr-band-line');
        line.append(element('strong', '', `${lead}: `), rowText(row, layout));
        section.appendChild(line);
    }
    return section;
}
