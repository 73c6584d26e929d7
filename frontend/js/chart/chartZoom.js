// Zooming into the chart and back. A rectangle dragged on the plotting area,
// Ctrl + wheel and the keyboard zoom through chartjs-plugin-zoom; Shift + drag
// pans; a double-click, the reset button or 0 return to the chart as the
// Y-scale rule draws it.
//
// The zoomed window lives where the plug-in writes it, in the scales' min and
// max options; the chart is zoomed exactly while the time axis or the bottom
// of the Cp axis has a bound of its own. The rule's maximum is kept as the
// plug-in's upper Cp limit, so nothing zooms or pans out past it, and written
// to the Cp axis only while the chart is not zoomed: a recompute then keeps
// the window the user chose. The plug-in also remembers the scales as they
// were at its first zoom and would go back to those on its own reset; the
// curves may have changed since, so this module resets by itself.

export const RESET_ZOOM_BUTTON_ID = 'btnResetZoom';

// One key press zooms in or out by this share of the window, around its centre;
// the two amounts undo each other, as the plug-in's wheel steps do.
const KEY_ZOOM_SHARE = 0.2;
const KEY_ZOOM_IN = 1 + KEY_ZOOM_SHARE;
const KEY_ZOOM_OUT = 2 - 1 / (1 - KEY_ZOOM_SHARE);

// A press that moves less than this is a click, not a rectangle.
const DRAG_THRESHOLD_PX = 4;

// The Cp of one pixel on the chart a rectangle is being drawn on, by chart.
const dragPixelCp = new WeakMap();

function inPlottingArea(chart, point) {
    const area = chart.chartArea;
    return (
        !!area && point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom
    );
}

function canvasPoint(chart, event) {
    const rect = chart.canvas.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

export function isChartZoomed(chart) {
    const { x, y } = chart.options.scales;
    return !!((x && (x.min !== undefined || x.max !== undefined)) || (y && y.min !== undefined));
}

export function ruleYMax(chart) {
    const zoom = chart.options.plugins.zoom;
    const ruled = zoom && zoom.limits && zoom.limits.y ? zoom.limits.y.max : undefined;
    return ruled !== undefined ? ruled : chart.options.scales.y.max;
}

export function applyYScaleRule(chart, yMax) {
    const zoom = chart.options.plugins.zoom;
    if (zoom && zoom.limits && zoom.limits.y) {
        zoom.limits.y.max = yMax;
    }
    if (!isChartZoomed(chart)) {
        chart.options.scales.y.max = yMax;
    }
}

function syncResetButton(chart) {
    const button = typeof document !== 'undefined' ? document.getElementById(RESET_ZOOM_BUTTON_ID) : null;
    if (button) {
        button.classList.toggle('hidden', !isChartZoomed(chart));
    }
}

// Back to the whole timeline from 0 to the rule's maximum. Does not redraw:
// the caller does, or the recompute that follows.
export function resetChartZoom(chart) {
    if (!chart) {
        return;
    }
    const { x, y } = chart.options.scales;
    delete x.min;
    delete x.max;
    delete y.min;
    const yMax = ruleYMax(chart);
    if (yMax !== undefined) {
        y.max = yMax;
    }
    syncResetButton(chart);
}

// Zooming out step by step, or panning a chart that is not zoomed, ends on
// the whole extent with explicit bounds; that is the rule's chart again.
function settleZoom(chart) {
    const { x, y } = chart.scales;
    const lastIndex = chart.data.labels.length - 1;
    if (x.min <= 0 && x.max >= lastIndex && y.min <= 0 && y.max >= ruleYMax(chart)) {
        resetChartZoom(chart);
    } else {
        syncResetButton(chart);
    }
}

// Shift + drag pans: the plug-in only pans through Hammer.js, which the page
// does without, so the moves go to its pan function from plain mouse events.
function startPan(chart, event) {
    let last = { x: event.clientX, y: event.clientY };
    const canvas = chart.canvas;
    const document = canvas.ownerDocument;
    const move = (moveEvent) => {
        const delta = { x: moveEvent.clientX - last.x, y: moveEvent.clientY - last.y };
        last = { x: moveEvent.clientX, y: moveEvent.clientY };
        if (delta.x !== 0 || delta.y !== 0) {
            chart.pan(delta, undefined, 'none');
        }
    };
    const end = () => {
        document.removeEventListener('mousemove', move);
        document.removeEventListener('mouseup', end);
        canvas.style.cursor = '';
    };
    canvas.style.cursor = 'grabbing';
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', end);
    event.preventDefault();
}

// A press with Shift is a pan, and presses and wheel turns outside the
// plotting area (legend, axes) are not zooms.
function acceptZoomStart({ chart, event, point }) {
    if (event.type === 'mousedown' && event.shiftKey) {
        return false;
    }
    if (!inPlottingArea(chart, point)) {
        return false;
    }
    if (event.type === 'mousedown') {
        const { y } = chart.scales;
        dragPixelCp.set(chart, (y.max - y.min) / chart.chartArea.height);
    }
    return true;
}

// The roundest number (1, 2 or 5 times a power of ten) within `tolerance`
// of `value`; the value itself when none is.
export function roundWithin(value, tolerance) {
    if (!(tolerance > 0) || !Number.isFinite(value)) {
        return value;
    }
    for (let power = Math.ceil(Math.log10(Math.abs(value) + tolerance)); power > Math.log10(tolerance) - 1; power--) {
        for (const factor of [5, 2, 1]) {
            const step = factor * 10 ** power;
            const rounded = Math.round(value / step) * step;
            if (Math.abs(rounded - value) <= tolerance) {
                return rounded;
            }
        }
    }
    return value;
}

// A rectangle's corners are placed to a pixel of the chart it was drawn on,
// so its Cp bounds read 3.94 or 600.4 where the user aimed at 0 and 600:
// each is moved to the roundest number within half that pixel.
function roundDraggedWindow(chart) {
    const pixelCp = dragPixelCp.get(chart);
    dragPixelCp.delete(chart);
    const y = chart.options.scales.y;
    if (!(pixelCp > 0) || y.min === undefined || y.max === undefined) {
        return;
    }
    const min = Math.max(0, roundWithin(y.min, pixelCp / 2));
    const max = roundWithin(y.max, pixelCp / 2);
    if (max > min && (min !== y.min || max !== y.max)) {
        y.min = min;
        y.max = max;
        chart.update('zoom');
    }
}

export function zoomPluginOptions() {
    return {
        limits: {
            x: { minRange: 1 },
            y: { min: 0, minRange: 1 },
        },
        zoom: {
            mode: 'xy',
            drag: {
                enabled: true,
                threshold: DRAG_THRESHOLD_PX,
                backgroundColor: 'rgba(225, 225, 225, 0.3)',
                borderColor: 'rgba(225, 225, 225, 0.9)',
                borderWidth: 1,
            },
            wheel: { enabled: true, modifierKey: 'ctrl' },
            onZoomStart: acceptZoomStart,
            onZoom: ({ chart, trigger }) => {
                if (trigger === 'drag') {
                    roundDraggedWindow(chart);
                }
                settleZoom(chart);
            },
        },
        // Left disabled: enabling it would make the plug-in start Hammer.js.
        pan: { enabled: false, onPan: ({ chart }) => settleZoom(chart) },
    };
}

function handleKey(chart, event) {
    if (event.ctrlKey || event.altKey || event.metaKey) {
        return;
    }
    if (event.key === '+' || event.key === '=') {
        chart.zoom(KEY_ZOOM_IN, 'zoom');
    } else if (event.key === '-') {
        chart.zoom(KEY_ZOOM_OUT, 'zoom');
    } else if (event.key === '0') {
        resetChartZoom(chart);
        chart.update();
    } else {
        return;
    }
    event.preventDefault();
}

// The chart's own controls: pan, double-click, keys and the reset button.
export function attachZoomControls(chart) {
    if (typeof chart.zoom !== 'function') {
        return; // the plug-in did not load: the chart stays as the rule draws it
    }
    const canvas = chart.canvas;
    canvas.addEventListener('mousedown', (event) => {
        if (event.button === 0 && event.shiftKey && inPlottingArea(chart, canvasPoint(chart, event))) {
            startPan(chart, event);
        }
    });
    canvas.addEventListener('dblclick', (event) => {
        if (inPlottingArea(chart, canvasPoint(chart, event))) {
            resetChartZoom(chart);
            chart.update();
        }
    });
    canvas.addEventListener('keydown', (event) => handleKey(chart, event));
    const button = canvas.ownerDocument.getElementById(RESET_ZOOM_BUTTON_ID);
    if (button) {
        button.addEventListener('click', () => {
            resetChartZoom(chart);
            chart.update();
        });
    }
    syncResetButton(chart);
}
