// Runs inside the page: where a keystroke's time goes, with `count` synthetic
// input events in the field `selector`. A keystroke simulates the case in its
// input handler and leaves its views (chart, grid, table, summary) to a later
// frame or timer; that callback is found as the one after which <main> is no
// longer aria-busy, and timed whole, with the chart's update inside it and the
// style and layout it leaves. Passed to the page as a function (Playwright) or
// as its source text (the window's inspector), so it uses nothing from this
// module.
export async function keystrokeSplit({ selector, count }) {
    const field = document.querySelector(selector);
    const chart = Chart.getChart('pkChart');
    const workspace = document.querySelector('main');
    const busy = () => workspace.getAttribute('aria-busy') === 'true';
    const timed = { input: 0, views: 0, chart: 0, layout: 0, runs: 0 };
    let chartMs = 0;
    const update = chart.update;
    chart.update = function (...args) {
        const start = performance.now();
        try {
            return update.apply(this, args);
        } finally {
            chartMs += performance.now() - start;
        }
    };
    // Every frame and timer callback timed; the one that ends the busy state
    // ran the views.
    const timing = (callback) =>
        function (...args) {
            const wasBusy = busy();
            chartMs = 0;
            const start = performance.now();
            try {
                return callback.apply(this, args);
            } finally {
                if (wasBusy && !busy()) {
                    const ran = performance.now();
                    void document.body.offsetHeight;
                    timed.layout += performance.now() - ran;
                    timed.views += ran - start;
                    timed.chart += chartMs;
                    timed.runs += 1;
                }
            }
        };
    const frame = window.requestAnimationFrame;
    const timer = window.setTimeout;
    window.requestAnimationFrame = (callback) => frame.call(window, timing(callback));
    window.setTimeout = (callback, ...rest) => timer.call(window, typeof callback === 'function' ? timing(callback) : callback, ...rest);
    try {
        field.focus();
        for (let i = 0; i < count; i++) {
            field.value = String(1 + (i % 9));
            const start = performance.now();
            field.dispatchEvent(new Event('input', { bubbles: true }));
            timed.input += performance.now() - start;
            const asked = performance.now();
            while (busy() && performance.now() - asked < 5000) {
                await new Promise((resolve) => timer.call(window, resolve, 5));
            }
        }
    } finally {
        window.requestAnimationFrame = frame;
        window.setTimeout = timer;
        delete chart.update;
    }
    const per = (ms) => ms / Math.max(1, timed.runs);
    return {
        input: timed.input / count,
        views: per(timed.views),
        chart: per(timed.chart),
        rest: per(timed.views - timed.chart),
        layout: per(timed.layout),
        runs: timed.runs,
    };
}
