// The concentration chart drawn again, off screen, at a size and sharpness of
// the caller's choosing: for paper (light colours, print resolution) and for
// the chart image (the theme's colours at twice the screen's size). Scaling
// the screen's bitmap instead would blur the curves and the text.

import { buildZoneAnnotations, zoneLabelFitting } from '../chartManager.js';
import { ruleYMax } from './chartZoom.js';
import { chartTargetLines } from './targetLines.js';
import { chartScaleOf, peakMarkAnnotations, yAxisOptionsOf } from './chartScale.js';

// A copy of what the chart on screen shows: curves (a curve the user hid from
// the legend stays hidden), labels, axis maximum and titles.
function copyChartData(chart) {
    return {
        labels: [...chart.data.labels],
        datasets: chart.data.datasets.map((dataset, index) => ({
            label: dataset.label,
            data: [...dataset.data],
            borderColor: dataset.borderColor,
            backgroundColor: dataset.backgroundColor ?? dataset.borderColor,
            borderWidth: dataset.borderWidth,
            tension: dataset.tension,
            // A reference case's curves stay dashed and without markers.
            ...(dataset.borderDash ? { borderDash: [...dataset.borderDash] } : {}),
            ...(dataset.pointRadius !== undefined ? { pointRadius: dataset.pointRadius } : {}),
            hidden: !chart.isDatasetVisible(index),
        })),
    };
}

function axis(source, colors, bounds) {
    return {
        beginAtZero: true,
        ...bounds,
        title: { display: true, text: source.title.text, color: colors.text },
        grid: { color: colors.grid },
    };
}

// The window of the chart to draw: the one on screen, zoomed or not, or the
// whole case, from the first point to the last and from 0 to the axis rule's
// maximum.
function bounds(chart, shown) {
    const { x, y } = chart.options.scales;
    if (shown) {
        return { x: { min: x.min, max: x.max }, y: { min: y.min, max: y.max } };
    }
    return { x: {}, y: { max: ruleYMax(chart) } };
}

/**
 * Draws `chart` again into a new canvas of `width` × `height` CSS pixels at
 * `pixelRatio` device pixels each, over `background` (any CSS colour, or a
 * list drawn in order, for a translucent panel over the page), with the axis
 * title, grid and legend colours of `colors` and the zone bands of `mode`;
 * `shown` keeps the window the user zoomed to, otherwise the whole case is
 * drawn. Returns the canvas, or null when the chart or the charting library
 * is missing.
 */
export function renderChartSnapshot(chart, { width, height, pixelRatio, colors, mode, background = [], shown = false }) {
    if (!chart || typeof Chart === 'undefined') {
        return null;
    }
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const { x, y } = chart.options.scales;
    const view = bounds(chart, shown);
    // Not responsive and not animated: drawn once, in full, before the
    // constructor returns.
    const copy = new Chart(scratch.getContext('2d'), {
        type: 'line',
        data: copyChartData(chart),
        options: {
            responsive: false,
            animation: false,
            events: [],
            devicePixelRatio: pixelRatio,
            // The Y scale chosen on screen, its clipped peaks' values too.
            scales: { y: { ...axis(y, colors, view.y), ...yAxisOptionsOf(chartScaleOf(chart)) }, x: axis(x, colors, view.x) },
            plugins: {
                legend: { labels: { color: colors.legend } },
                tooltip: { enabled: false },
                annotation: { annotations: { ...buildZoneAnnotations(mode, ruleYMax(chart)), ...peakMarkAnnotations(chart, colors.text) } },
                zoom: false,
                targetLines: chartTargetLines(chart),
            },
        },
        // Band names fitted at this size as on screen: on paper the low
        // bands are thinner than their names too.
        plugins: [zoneLabelFitting],
    });
    const output = document.createElement('canvas');
    output.width = scratch.width;
    output.height = scratch.height;
    const context = output.getContext('2d');
    for (const fill of [].concat(background)) {
        if (fill) {
            context.fillStyle = fill;
            context.fillRect(0, 0, output.width, output.height);
        }
    }
    context.drawImage(scratch, 0, 0);
    // Where the curves run, in CSS pixels: what goes under the chart on the
    // same time axis lines up with it.
    output.plotArea = { left: copy.chartArea.left, right: copy.chartArea.right };
    // Destroying clears the scratch canvas, so the drawing is copied first.
    copy.destroy();
    return output;
}
