// The desktop's wish for less motion (GTK's animation setting, which the web
// view reports as prefers-reduced-motion). The style sheet stops transitions
// by itself; what draws from script (the chart) is told here, at start and
// whenever the setting changes.

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

/** Calls `apply(reduced)` now and at every change of the desktop's setting. */
export function followMotionPreference(apply) {
    if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') {
        apply(false);
        return;
    }
    const query = window.matchMedia(REDUCED_MOTION);
    apply(query.matches);
    query.addEventListener('change', () => apply(query.matches));
}
