// The curves' point markers, drawn from the library's own point positions as
// copies of one marker drawn beforehand. The library draws each marker as a
// path of its own, with its own fill and stroke; at 501 points that was most
// of the canvas calls of a redraw and most of its time without a GPU (17 ms of
// a redraw's 24, measured in the real window on two cores; one path for all
// of a curve's markers still took 8 ms, the copies take 3). The library's
// markers are off (radius 0), but its points stay: they still move with every
// animation, answer the pointer for the tooltip, and the one under the pointer
// is drawn enlarged by the library as before.

// The library's default marker: radius 3, enlarged to 4 under the pointer,
// bordered as wide as its curve's line (the library's markers take the
// dataset's border width); it answers the pointer within 1 px of its edge.
export const MARKER_RADIUS = 3;
const HOVER_RADIUS = 4;
const HIT_MARGIN = 1;
const DEFAULT_BORDER_WIDTH = 1;

const TURN = 2 * Math.PI;

// How far a marker may reach past the plotting area: the library leaves room
// for its largest marker and border, drawing points that far out and
// clipping its curves there.
const overflowOf = (borderWidth) => HOVER_RADIUS + (borderWidth ?? DEFAULT_BORDER_WIDTH);

/** `dataset` with its markers drawn by this plug-in instead of the library. */
export function withPointMarkers(dataset) {
    return {
        ...dataset,
        pointRadius: 0,
        pointHoverRadius: HOVER_RADIUS,
        pointHitRadius: MARKER_RADIUS + HIT_MARGIN,
        clip: overflowOf(dataset.pointBorderWidth ?? dataset.borderWidth),
        markerRadius: MARKER_RADIUS,
    };
}

/** The marker settings of `dataset`, for a copy of it drawn elsewhere. */
export function markerSettings(dataset) {
    if (!(dataset.markerRadius > 0)) {
        return {};
    }
    const { pointRadius, pointHoverRadius, pointHitRadius, clip, markerRadius } = dataset;
    return { pointRadius, pointHoverRadius, pointHitRadius, clip, markerRadius };
}

function inArea(point, area, overflow) {
    return (
        point.x > area.left - overflow &&
        point.x < area.right + overflow &&
        point.y > area.top - overflow &&
        point.y < area.bottom + overflow
    );
}

// The points that get a marker: in view, with a value, and not the one the
// library draws enlarged under the pointer.
function markedPoints(points, area, overflow) {
    return points.filter(
        (point) =>
            point && !point.skip && !point.active && !point.hidden && Number.isFinite(point.x) && Number.isFinite(point.y) && inArea(point, area, overflow),
    );
}

// One marker, drawn once at the canvas's resolution, centred in a square of
// `size` CSS pixels.
function drawSprite(canvas, { backgroundColor, borderColor, borderWidth }, radius, size, ratio) {
    canvas.width = Math.ceil(size * ratio);
    canvas.height = Math.ceil(size * ratio);
    const ctx = canvas.getContext('2d');
    ctx.scale(ratio, ratio);
    ctx.beginPath();
    ctx.arc(size / 2, size / 2, radius, 0, TURN);
    ctx.fillStyle = backgroundColor;
    ctx.fill();
    ctx.lineWidth = borderWidth;
    ctx.strokeStyle = borderColor;
    ctx.stroke();
}

// The markers drawn so far, by look and resolution: a handful (one per curve
// colour and screen or paper), so a small bound is plenty.
const sprites = new Map();
const SPRITES_KEPT = 32;

/**
 * The marker of `radius` in the point options `options` (colours, border) at
 * `ratio` device pixels per CSS pixel: { image, size }, `size` in CSS pixels.
 */
export function markerSprite(options, radius, ratio, makeCanvas = () => document.createElement('canvas')) {
    const { backgroundColor, borderColor, borderWidth = DEFAULT_BORDER_WIDTH } = options;
    const key = [backgroundColor, borderColor, borderWidth, radius, ratio].join('|');
    let sprite = sprites.get(key);
    if (!sprite) {
        // Room for the border and a pixel of smoothing on each side.
        const size = 2 * Math.ceil(radius + borderWidth / 2 + 1);
        const image = makeCanvas();
        drawSprite(image, { backgroundColor, borderColor, borderWidth }, radius, size, ratio);
        if (sprites.size >= SPRITES_KEPT) {
            sprites.clear();
        }
        sprite = { image, size };
        sprites.set(key, sprite);
    }
    return sprite;
}

/**
 * Draws a marker of `radius` at each of the library's `points` in view of
 * `area`, in the colours and border the library resolved for them, at `ratio`
 * device pixels per CSS pixel.
 */
export function drawMarkers(ctx, points, radius, area, ratio = 1, makeCanvas = undefined) {
    const first = points.find((point) => point && point.options);
    if (!first) {
        return;
    }
    const overflow = overflowOf(first.options.borderWidth);
    const marked = markedPoints(points, area, overflow);
    if (marked.length === 0) {
        return;
    }
    const { image, size } = markerSprite(first.options, radius, ratio, makeCanvas);
    const half = size / 2;
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.left - overflow, area.top - overflow, area.right - area.left + 2 * overflow, area.bottom - area.top + 2 * overflow);
    ctx.clip();
    // Each copy on whole device pixels, as crisp as the marker drawn: half a
    // device pixel off the curve's point at most, where a copy between pixels
    // would be smoothed into a blur.
    const snap = (value) => Math.round(value * ratio) / ratio;
    for (const point of marked) {
        ctx.drawImage(image, snap(point.x - half), snap(point.y - half), size, size);
    }
    ctx.restore();
}

// Right after each curve is drawn, as the library drew its markers: a curve
// drawn later still passes over the markers of one drawn before.
export const pointMarkers = {
    id: 'pointMarkers',
    afterDatasetDraw(chart, { meta }) {
        const dataset = chart.data.datasets[meta.index];
        const radius = dataset && dataset.markerRadius;
        if (!(radius > 0) || !meta.data || !chart.chartArea) {
            return;
        }
        drawMarkers(chart.ctx, meta.data, radius, chart.chartArea, chart.currentDevicePixelRatio || 1);
    },
};
