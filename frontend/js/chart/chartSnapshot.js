// The concentration chart drawn again, off screen, at a size and sharpness of
// the caller's choosing: for paper (light colours, print resolution) and for
// the chart image (the theme's colours at twice the screen's size). Scaling
// the screen's bitmap instead would blur the curves and the text. It is
// drawn from the simulation's snapshot with the options the screen's chart
// is made with; of the screen it takes only what the user set there, given
// as plain values: the window zoomed to and the curves hidden from the legend.

import { buildZoneAnnotations, computeYMax, zoneLabelFitting } from '../chartManager.js';
import { buildCategoryLabels, chartOptions, snapshotDatasets } from './chartView.js';
import { targetLineSegments } from './targetLines.js';
import { markerSettings, pointMarkers } from './pointMarkers.js';
import { chartScaleOf, fitYMax, peakMarksOf, yAxisOptionsOf } from './chartScale.js';

/**
 * What the user set on the chart on screen, as plain values: `view`, the
 * window zoomed to ({ x: { min, max }, y: { min, max } }, undefined where
 * the axis is not zoomed), and `hidden`, the labels of the curves hidden
 * from the legend, and `scale`, the Y scale chosen (chartScale.js). Nothing
 * without a chart.
 */
export function chartWindowOf(chart) {
    if (!chart) {
        return { view: { x: {}, y: {} }, hidden: [], scale: 'whole' };
    }
    const { x, y } = chart.options.scales;
    return {
        view: { x: { min: x.min, max: x.max }, y: { min: y.min, max: y.max } },
        hidden: chart.data.datasets.filter((_, index) => !chart.isDatasetVisible(index)).map((dataset) => dataset.label),
        scale: chartScaleOf(chart),
    };
}

// A copy of each dataset of the snapshot, for a chart of its own: the
// charting library keeps state in the datasets it is given.
function copyDatasets(snapshot, hidden) {
    return snapshotDatasets(snapshot).map((dataset) => ({
        label: dataset.label,
        data: [...dataset.data],
        borderColor: dataset.borderColor,
        backgroundColor: dataset.backgroundColor ?? dataset.borderColor,
        borderWidth: dataset.borderWidth,
        tension: dataset.tension,
        // A reference case's curves stay dashed and without markers.
        ...(dataset.borderDash ? { borderDash: [...dataset.borderDash] } : {}),
        ...(dataset.pointRadius !== undefined ? { pointRadius: dataset.pointRadius } : {}),
        ...markerSettings(dataset),
        hidden: hidden.includes(dataset.label),
    }));
}

/**
 * Draws the chart of `snapshot` into a new canvas of `width` × `height` CSS
 * pixels at `pixelRatio` device pixels each, over `background` (any CSS
 * colour, or a list drawn in order, for a translucent panel over the page),
 * with the axis title, grid and legend colours of `colors`. `view` is the
 * window to draw (see chartWindowOf); without one, the whole case, from the
 * first point to the last and from 0 to the axis rule's maximum. `hidden`
 * names curves left out as on screen, `scale` the Y scale. Returns the canvas, or null when the
 * snapshot or the charting library is missing.
 */
export function renderChartSnapshot(snapshot, { width, height, pixelRatio, colors, background = [], view = null, hidden = [], scale = 'whole' }) {
    if (!snapshot || typeof Chart === 'undefined') {
        return null;
    }
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const datasets = copyDatasets(snapshot, hidden);
    const bolusAt = snapshot.data.timeline.map((event) => event.bolusMg > 0);
    const yMax = scale === 'fit' ? fitYMax(datasets, bolusAt) : computeYMax(datasets);
    // The Y scale chosen on screen, a fitted axis's clipped peaks' values too.
    const peaks = scale === 'fit' ? peakMarksOf(datasets.filter((dataset) => !dataset.hidden), yMax, colors.text) : {};
    const options = chartOptions(colors, {
        view: view || { x: {}, y: { max: yMax } },
        annotations: { ...buildZoneAnnotations(snapshot.mode, yMax), ...peaks },
    });
    options.scales.y = { ...options.scales.y, ...yAxisOptionsOf(scale) };
    // Not responsive and not animated: drawn once, in full, before the
    // constructor returns.
    const copy = new Chart(scratch.getContext('2d'), {
        type: 'line',
        data: { labels: buildCategoryLabels(snapshot.entered), datasets },
        options: {
            ...options,
            responsive: false,
            animation: false,
            events: [],
            devicePixelRatio: pixelRatio,
            plugins: {
                ...options.plugins,
                tooltip: { enabled: false },
                zoom: false,
                targetLines: { segments: targetLineSegments(snapshot.targets, snapshot.entered) },
            },
        },
        // Band names fitted at this size as on screen: on paper the low
        // bands are thinner than their names too.
        plugins: [zoneLabelFitting, pointMarkers],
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
