// The chart's tooltip: at any point, every curve drawn there (the ticked
// models, and the reference's when one is pinned) with its Cp in ng/mL and the
// band it lies in under the drug form in force, then the doses of that point:
// its bolus and the rate in force with the interval it acts over. The arrow
// keys move it from point to point while the chart has the focus, so it
// reads without a pointer too.

import { CLINICAL_THRESHOLDS, MODES, formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';

// What the tooltip names besides the curves: the mode, the timeline as it
// ran and the rates' unit, as the chart was last shown.
const caseShown = new WeakMap();
// The point the keys put the tooltip on, per chart.
const keyedPoint = new WeakMap();

function bandName(mode, value) {
    const zones = (CLINICAL_THRESHOLDS[mode] || CLINICAL_THRESHOLDS[MODES.ESKETAMINE]).zones;
    let band = zones[0];
    for (const zone of zones) {
        if (value >= zone.min) {
            band = zone;
        }
    }
    return t(`zones.${band.zoneKey}`);
}

function curveLine(item) {
    const shown = caseShown.get(item.chart) || {};
    const value = Number(item.raw);
    if (!Number.isFinite(value)) {
        return item.dataset.label;
    }
    return t('chart_tooltip.value', {
        model: item.dataset.label,
        cp: formatNumber(Math.round(value)),
        band: bandName(shown.mode, value),
    });
}

/** The doses of point `index` of `timeline`, as lines. */
export function doseLines(timeline, unit, index) {
    const lines = [];
    const point = timeline && timeline[index];
    if (!point) {
        return lines;
    }
    if (point.bolusMg > 0) {
        lines.push(t('intervals.strip_bolus', { dose: formatNumber(point.bolusMg), time: formatNumber(point.time) }));
    }
    if (index > 0 && point.infusionRate > 0) {
        lines.push(
            t('intervals.strip_rate', {
                rate: formatNumber(point.infusionRate),
                unit: t(`units.${unit}`),
                from: formatNumber(timeline[index - 1].time),
                to: formatNumber(point.time),
            }),
        );
    }
    return lines;
}

function footerLines(items) {
    const item = items[0];
    if (!item) {
        return [];
    }
    const shown = caseShown.get(item.chart) || {};
    return doseLines(shown.timeline, shown.unit, item.dataIndex);
}

/** The tooltip options of the chart: every curve at the point under the pointer. */
export function tooltipOptions() {
    return {
        mode: 'index',
        intersect: false,
        callbacks: { label: curveLine, footer: footerLines },
    };
}

/** What the tooltip names for the case on the chart now. */
export function showTooltipCase(chart, { mode, timeline, unit }) {
    if (chart) {
        caseShown.set(chart, { mode, timeline, unit });
    }
}

function showPointTooltip(chart, index) {
    const elements = [];
    chart.data.datasets.forEach((dataset, datasetIndex) => {
        if (chart.isDatasetVisible(datasetIndex) && index < dataset.data.length) {
            elements.push({ datasetIndex, index });
        }
    });
    if (elements.length === 0) {
        return;
    }
    const point = chart.getDatasetMeta(elements[0].datasetIndex).data[index];
    const area = chart.chartArea;
    const position = point ? { x: point.x, y: point.y } : { x: (area.left + area.right) / 2, y: (area.top + area.bottom) / 2 };
    chart.setActiveElements(elements);
    chart.tooltip.setActiveElements(elements, position);
    chart.update('none');
    speakTooltip(chart);
}

// What the tooltip shows, for a screen reader too: the keys move a picture.
export const POINT_TEXT_ID = 'chartPointText';

function speakTooltip(chart) {
    const target = chart.canvas.ownerDocument.getElementById(POINT_TEXT_ID);
    if (!target) {
        return;
    }
    const tip = chart.tooltip;
    const lines = [...(tip.title || []), ...(tip.body || []).flatMap((part) => part.lines), ...(tip.footer || [])];
    target.textContent = lines.join('. ');
}

const KEY_MOVES = {
    ArrowRight: (index, count) => Math.min(count - 1, index + 1),
    ArrowLeft: (index) => Math.max(0, index - 1),
    Home: () => 0,
    End: (index, count) => count - 1,
};

/** The arrow keys (and Home, End) move the tooltip along the points while the chart has the focus. */
export function attachTooltipKeys(chart) {
    if (!chart || !chart.canvas) {
        return;
    }
    const canvas = chart.canvas;
    canvas.addEventListener('keydown', (event) => {
        const move = KEY_MOVES[event.key];
        if (!move || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) {
            return;
        }
        const count = chart.data.labels.length;
        if (count === 0) {
            return;
        }
        // The first key starts at the end it points to.
        const now = keyedPoint.get(chart);
        const first = event.key === 'ArrowLeft' || event.key === 'End' ? count - 1 : 0;
        const next = now === undefined ? first : Math.max(0, Math.min(count - 1, move(now, count)));
        keyedPoint.set(chart, next);
        showPointTooltip(chart, next);
        event.preventDefault();
    });
    canvas.addEventListener('blur', () => {
        keyedPoint.delete(chart);
        chart.setActiveElements([]);
        chart.tooltip.setActiveElements([], { x: 0, y: 0 });
        chart.update('none');
    });
}
