// Which effect-zone names the chart can show. A band only a few pixels high,
// as the low bands are under a tall bolus peak, cannot hold its name: drawn
// anyway, the names of neighbouring slivers pile up into an unreadable smear.
// So a name is drawn only where its band's visible part holds it with a
// margin and it overlaps no name already placed; zooming in gives the bands
// room and their names come back. The bands themselves are always drawn.

// Clear space kept around a name, above, below and at the sides, in pixels.
export const LABEL_MARGIN_PX = 3;

// bands: in drawing order, each { key, top, bottom, textWidth, textHeight }:
// the band's visible part between `top` and `bottom` (pixels, downwards, cut
// to the plotting area) and the size of its name's text. All names share one
// vertical centre line, that of the plotting area, `areaWidth` wide.
// Gives, per band, whether its name is drawn and the height of its centre:
// the middle of the visible part, so a band cut by the edge of a zoomed
// window still shows its name in what remains of it.
export function fitBandLabels(bands, areaWidth, margin = LABEL_MARGIN_PX) {
    const placed = [];
    return bands.map(({ key, top, bottom, textWidth, textHeight }) => {
        const centreY = (top + bottom) / 2;
        const labelTop = centreY - textHeight / 2;
        const labelBottom = centreY + textHeight / 2;
        const fits =
            bottom - top >= textHeight + 2 * margin &&
            textWidth + 2 * margin <= areaWidth &&
            Number.isFinite(centreY);
        const clear =
            fits && placed.every((other) => labelBottom + margin <= other.top || labelTop >= other.bottom + margin);
        if (clear) {
            placed.push({ top: labelTop, bottom: labelBottom });
        }
        return { key, display: clear, centreY };
    });
}
