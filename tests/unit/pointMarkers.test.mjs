import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MARKER_RADIUS, drawMarkers, markerSettings, markerSprite, pointMarkers, withPointMarkers } from '../../frontend/js/chart/pointMarkers.js';

// A 2D context that records what is drawn.
function recordingContext() {
    const calls = [];
    const record = (name) => (...args) => calls.push([name, ...args]);
    const ctx = { calls };
    for (const name of ['save', 'restore', 'beginPath', 'rect', 'clip', 'moveTo', 'arc', 'fill', 'stroke', 'scale', 'drawImage']) {
        ctx[name] = record(name);
    }
    for (const name of ['fillStyle', 'strokeStyle', 'lineWidth']) {
        Object.defineProperty(ctx, name, { set: (value) => calls.push([name, value]) });
    }
    return ctx;
}

// A canvas for the pre-drawn marker, recording its drawing too.
function recordingCanvas() {
    const ctx = recordingContext();
    return { ctx, getContext: () => ctx };
}

let colourCount = 0;
// Options of a look not drawn before in this run, so each test draws its own sprite.
const freshOptions = (borderWidth = 1) => ({ backgroundColor: 'rgba(0,0,0,0.1)', borderColor: `#ff99${String(colourCount++).padStart(2, '0')}`, borderWidth });
const options = freshOptions();
const point = (x, y, extra = {}) => ({ x, y, options, ...extra });
const area = { left: 50, top: 10, right: 650, bottom: 410 };
// Where the copies of the marker were drawn: their centres.
const centresOf = (ctx) => ctx.calls.filter(([name]) => name === 'drawImage').map(([, , x, y, w]) => [x + w / 2, y + w / 2]);
const count = (ctx, name) => ctx.calls.filter(([call]) => call === name).length;

describe('point markers drawn in one path', () => {
    const cases = [
        ['every point in the area', [point(50, 410), point(60, 300), point(650, 10)], [[50, 410], [60, 300], [650, 10]]],
        ['points just past the edges, as the library still draws them', [point(46, 200), point(654, 200), point(100, 414)], [[46, 200], [654, 200], [100, 414]]],
        ['points 5 px past the edges', [point(45, 200), point(655, 200), point(100, 5), point(100, 200)], [[100, 200]]],
        ['points far outside a zoomed window', [point(-40, 200), point(700, 200), point(100, -30), point(100, 200)], [[100, 200]]],
        ['a point without a value (skipped by the library)', [point(100, 200, { skip: true }), point(110, 210)], [[110, 210]]],
        ['the point under the pointer, which the library draws enlarged', [point(100, 200, { active: true }), point(110, 210)], [[110, 210]]],
        ['points whose place is not a number', [point(NaN, 200), point(100, Infinity), point(120, 220)], [[120, 220]]],
    ];
    for (const [name, points, expected] of cases) {
        test(name, () => {
            const ctx = recordingContext();
            drawMarkers(ctx, points, MARKER_RADIUS, area, 1, recordingCanvas);
            assert.deepEqual(centresOf(ctx), expected);
            assert.equal(count(ctx, 'fill') + count(ctx, 'stroke') + count(ctx, 'arc'), 0, 'copies of one marker, no path per point');
            assert.equal(count(ctx, 'save'), count(ctx, 'restore'));
        });
    }

    test('the marker is drawn once per look and resolution, in the colours the library resolved for the points', () => {
        const look = freshOptions(3);
        const canvases = [];
        const makeCanvas = () => {
            const canvas = recordingCanvas();
            canvases.push(canvas);
            return canvas;
        };
        const first = markerSprite(look, MARKER_RADIUS, 2, makeCanvas);
        assert.equal(markerSprite({ ...look }, MARKER_RADIUS, 2, makeCanvas), first, 'the same look again is not drawn again');
        assert.equal(canvases.length, 1);
        // Radius 3, a 3 px border and a pixel of smoothing each side, at twice the resolution.
        assert.equal(first.size, 12);
        assert.deepEqual([first.image.width, first.image.height], [24, 24]);
        const drawn = canvases[0].ctx.calls;
        assert.deepEqual(
            drawn.filter(([call]) => ['scale', 'arc', 'fillStyle', 'fill', 'lineWidth', 'strokeStyle', 'stroke'].includes(call)),
            [['scale', 2, 2], ['arc', 6, 6, 3, 0, 2 * Math.PI], ['fillStyle', look.backgroundColor], ['fill'], ['lineWidth', 3], ['strokeStyle', look.borderColor], ['stroke']],
        );
        markerSprite(look, MARKER_RADIUS, 1, makeCanvas);
        assert.equal(canvases.length, 2, 'another resolution is drawn anew');
    });

    test('a wider border leaves the markers more room past the edges', () => {
        const ctx = recordingContext();
        const wide = freshOptions(3);
        drawMarkers(ctx, [point(44, 200, { options: wide }), point(43, 200, { options: wide })], MARKER_RADIUS, area, 1, recordingCanvas);
        assert.deepEqual(centresOf(ctx), [[44, 200]]);
    });

    test('no point to mark draws nothing', () => {
        const ctx = recordingContext();
        drawMarkers(ctx, [point(100, 200, { active: true }), point(-100, 200)], MARKER_RADIUS, area, 1, recordingCanvas);
        assert.deepEqual(ctx.calls, []);
    });

    test('the plug-in marks only the curves that ask for it', () => {
        const ctx = recordingContext();
        const meta = (index) => ({ index, data: [point(100, 200)] });
        const chart = {
            ctx,
            chartArea: area,
            data: { datasets: [withPointMarkers({ label: 'a', data: [1] }), { label: 'reference', data: [1], pointRadius: 0 }] },
        };
        // The marker of this look drawn beforehand: there is no document here.
        markerSprite(options, MARKER_RADIUS, 1, recordingCanvas);
        pointMarkers.afterDatasetDraw(chart, { meta: meta(1) });
        assert.equal(centresOf(ctx).length, 0, 'a reference curve has no marker');
        pointMarkers.afterDatasetDraw(chart, { meta: meta(0) });
        assert.deepEqual(centresOf(ctx), [[100, 200]]);
    });
});

describe('a curve with these markers', () => {
    test('turns the library markers off but keeps their reach for the pointer and their room at the edges', () => {
        const dataset = withPointMarkers({ label: 'Domino (1982)', data: [0, 1], borderColor: '#ff9933', borderWidth: 3, tension: 0.2 });
        assert.equal(dataset.pointRadius, 0);
        assert.equal(dataset.markerRadius, 3);
        assert.equal(dataset.pointHitRadius, 4, 'the library answers the pointer within its radius 3 and 1 px more');
        assert.equal(dataset.pointHoverRadius, 4);
        assert.equal(dataset.clip, 7, 'the enlarged marker and its 3 px border');
        assert.equal(dataset.borderWidth, 3);
        assert.deepEqual(markerSettings(dataset), { pointRadius: 0, pointHoverRadius: 4, pointHitRadius: 4, clip: 7, markerRadius: 3 });
    });

    test('a copy of a curve without them takes no setting', () => {
        assert.deepEqual(markerSettings({ label: 'reference', pointRadius: 0 }), {});
    });
});
