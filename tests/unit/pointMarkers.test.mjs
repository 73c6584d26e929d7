import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MARKER_RADIUS, drawMarkers, markerSettings, pointMarkers, withPointMarkers } from '../../frontend/js/chart/pointMarkers.js';

// A 2D context that records what is drawn.
function recordingContext() {
    const calls = [];
    const record = (name) => (...args) => calls.push([name, ...args]);
    const ctx = { calls };
    for (const name of ['save', 'restore', 'beginPath', 'rect', 'clip', 'moveTo', 'arc', 'fill', 'stroke']) {
        ctx[name] = record(name);
    }
    for (const name of ['fillStyle', 'strokeStyle', 'lineWidth']) {
        Object.defineProperty(ctx, name, { set: (value) => calls.push([name, value]) });
    }
    return ctx;
}

const options = { backgroundColor: 'rgba(0,0,0,0.1)', borderColor: '#ff9933', borderWidth: 1 };
const point = (x, y, extra = {}) => ({ x, y, options, ...extra });
const area = { left: 50, top: 10, right: 650, bottom: 410 };
const arcsOf = (ctx) => ctx.calls.filter(([name]) => name === 'arc').map(([, x, y, r]) => [x, y, r]);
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
            drawMarkers(ctx, points, MARKER_RADIUS, area);
            assert.deepEqual(arcsOf(ctx), expected.map(([x, y]) => [x, y, MARKER_RADIUS]));
            assert.equal(count(ctx, 'fill'), 1, 'one fill');
            assert.equal(count(ctx, 'stroke'), 1, 'one stroke');
            assert.deepEqual(
                ctx.calls.filter(([call]) => ['fillStyle', 'strokeStyle', 'lineWidth'].includes(call)),
                [['fillStyle', options.backgroundColor], ['lineWidth', 1], ['strokeStyle', options.borderColor]],
                'in the colours the library resolved for the points',
            );
            assert.equal(count(ctx, 'save'), count(ctx, 'restore'));
        });
    }

    test('a wider border leaves the markers more room past the edges', () => {
        const ctx = recordingContext();
        const wide = { ...options, borderWidth: 3 };
        drawMarkers(ctx, [point(44, 200, { options: wide }), point(43, 200, { options: wide })], MARKER_RADIUS, area);
        assert.deepEqual(arcsOf(ctx), [[44, 200, MARKER_RADIUS]]);
        assert.ok(ctx.calls.some(([call, width]) => call === 'lineWidth' && width === 3));
    });

    test('no point to mark draws nothing', () => {
        const ctx = recordingContext();
        drawMarkers(ctx, [point(100, 200, { active: true }), point(-100, 200)], MARKER_RADIUS, area);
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
        pointMarkers.afterDatasetDraw(chart, { meta: meta(1) });
        assert.equal(arcsOf(ctx).length, 0, 'a reference curve has no marker');
        pointMarkers.afterDatasetDraw(chart, { meta: meta(0) });
        assert.deepEqual(arcsOf(ctx), [[100, 200, MARKER_RADIUS]]);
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
