// Which columns of the timeline grid the user can see, or will see after a
// short scroll. The columns share one width (they grow alike from the same
// basis) and one gap, so the range follows from the scroll position alone,
// with no reading of each column's place.

// Columns written at once on each side of those in view, as a share of the
// view's width: a scroll of that much meets no field still waiting.
const MARGIN_OF_VIEWS = 1;

/**
 * { first, last } indexes of the columns of `container` in view, widened by
 * a view's width on each side, or the whole range of `count` columns when
 * the grid has no layout (hidden, or not yet laid out).
 */
export function columnsInView(container, count) {
    const whole = { first: 0, last: count - 1 };
    const column = container && container.firstElementChild;
    const second = column && column.nextElementSibling;
    if (!column || count <= 0) {
        return whole;
    }
    const width = container.clientWidth;
    const pitch = second ? second.offsetLeft - column.offsetLeft : column.offsetWidth;
    if (!(width > 0) || !(pitch > 0)) {
        return whole;
    }
    const margin = width * MARGIN_OF_VIEWS;
    const start = container.scrollLeft - margin;
    const end = container.scrollLeft + width + margin;
    return {
        first: Math.max(0, Math.floor(start / pitch)),
        last: Math.min(count - 1, Math.ceil(end / pitch)),
    };
}
