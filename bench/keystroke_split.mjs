// Runs inside the page: where a keystroke's time goes, with `count` synthetic
// input events in the field `selector`. The chart's update is timed by
// wrapping it for the run; the rest is the models, the grid and the control
// table. The style and layout that follow each event are timed apart. Passed
// to the page as a function (Playwright) or as its source text (the window's
// inspector), so it uses nothing from this module.
export function keystrokeSplit({ selector, count }) {
    const field = document.querySelector(selector);
    const chart = Chart.getChart('pkChart');
    const timed = { chart: 0, layout: 0, total: 0 };
    const update = chart.update;
    chart.update = function (...args) {
        const start = performance.now();
        try {
            return update.apply(this, args);
        } finally {
            timed.chart += performance.now() - start;
        }
    };
    field.focus();
    for (let i = 0; i < count; i++) {
        field.value = String(1 + (i % 9));
        const start = performance.now();
        field.dispatchEvent(new Event('input', { bubbles: true }));
        timed.total += performance.now() - start;
        // The style and layout the handler's changes leave for the next frame.
        const flushed = performance.now();
        void document.body.offsetHeight;
        timed.layout += performance.now() - flushed;
    }
    delete chart.update;
    return { chart: timed.chart / count, rest: (timed.total - timed.chart) / count, layout: timed.layout / count };
}
