// The chart as a picture for slides: drawn again at twice its size on screen,
// in the window the user zoomed to, over the colours the user sees behind it,
// and saved as a PNG through the general save path under the report's file
// name rule.

import { t } from '../i18n.js';
import { buildFileName, getFormattedTimestamp } from '../csvExport.js';
import { saveFile } from '../case/fileSave.js';
import { renderChartSnapshot } from './chartSnapshot.js';
import { chartColorsInForce } from './chartView.js';

export const CHART_IMAGE_SCALE = 2;
const PNG = Object.freeze({ mime: 'image/png', extension: '.png' });

// The canvas is transparent: what shows through it is the chart panel's
// background, itself translucent in the dark theme over the page's.
function backgroundsBehind(canvas) {
    const layers = [];
    for (let node = canvas; node && node.nodeType === 1; node = node.parentElement) {
        const color = getComputedStyle(node).backgroundColor;
        if (color && color !== 'transparent' && color !== 'rgba(0, 0, 0, 0)') {
            layers.unshift(color);
        }
    }
    return layers;
}

/**
 * The chart on screen as the image copies it, as plain values: its size in
 * CSS pixels, what shows behind it, and the theme's colours of its titles,
 * grid and legend; null without a chart.
 */
export function chartFrameOf(chart) {
    if (!chart || !chart.canvas) {
        return null;
    }
    const { text, grid, legend } = chartColorsInForce();
    return { width: chart.canvas.clientWidth, height: chart.canvas.clientHeight, background: backgroundsBehind(chart.canvas), colors: { text, grid, legend } };
}

function canvasBytes(canvas) {
    return new Promise((resolve, reject) => {
        canvas.toBlob((blob) => {
            if (!blob) {
                reject(new Error('the chart could not be encoded'));
                return;
            }
            blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
        }, PNG.mime);
    });
}

/**
 * The chart of `state` drawn for the image: its snapshot in the window the
 * user zoomed to (`chartWindow`), on a canvas twice the size of the one on
 * screen (`chartFrame`: { width, height, background, colors }).
 */
export function renderChartImage(state) {
    const { snapshot, chartFrame, chartWindow } = state;
    if (!chartFrame) {
        return null;
    }
    return renderChartSnapshot(snapshot, {
        width: chartFrame.width,
        height: chartFrame.height,
        pixelRatio: CHART_IMAGE_SCALE,
        colors: chartFrame.colors,
        background: chartFrame.background,
        view: chartWindow.view,
        hidden: chartWindow.hidden,
        scale: chartWindow.scale,
    });
}

/** Saves the chart image; resolves like saveFile, or 'failed'. */
export async function saveChartImage(state) {
    try {
        const canvas = renderChartImage(state);
        if (!canvas) {
            return 'failed';
        }
        // The name is settled before the wait, like the report's.
        const fileName = buildFileName(state.patientName, getFormattedTimestamp(), PNG.extension);
        const bytes = await canvasBytes(canvas);
        return await saveFile(bytes, fileName, { ...PNG, description: t('print.image_file_type') });
    } catch {
        return 'failed';
    }
}

export function initChartImage(getState) {
    const button = document.getElementById('btnChartImage');
    if (button) {
        button.addEventListener('click', () => saveChartImage(getState()));
    }
}
