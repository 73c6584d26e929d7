// What the browser and window suites both know of the page: when it has
// started and when it is idle, the selectors of its grid, and case files as
// the page reads them. A change to any of these is made here once.

// While keys wait for their views, <main> is aria-busy, and so is the grid
// while its columns out of view wait for their text: the workspace is idle
// once neither is.
export const BUSY_SELECTOR = 'main[aria-busy="true"], #timelineGrid[aria-busy="true"]';
export const IDLE_EXPRESSION = `!document.querySelector('${BUSY_SELECTOR}')`;

// The first simulation is on screen once the control table has rows.
export const STARTED_EXPRESSION = "document.querySelector('#dataTableBody')?.rows.length > 0";

/** A grid field: `kind` 'bolusMg' or 'perfRate', at point `point`. */
export function gridField(kind, point) {
    return `#timelineGrid [data-field="${kind}"][data-idx="${point}"]`;
}

/**
 * A case file's document: a fresh workspace's case (70 kg, mg/kg/h,
 * esketamine, every model, every 5 min for 60 intervals, no entry) with
 * `fields` over it.
 */
export function caseDocument(fields = {}) {
    return {
        format: 'zavrek-case',
        formatVersion: 1,
        appVersion: '1.0.0',
        patientName: '',
        weightText: '70',
        infusionUnit: 'mg_kg_h',
        mode: 'ESKETAMINE',
        models: { domino: true, clements: true, kamp: true },
        interval: 5,
        count: 60,
        entries: [],
        ...fields,
    };
}

/** The text of a case file of `caseDocument(fields)`. */
export function caseFileText(fields) {
    return JSON.stringify(caseDocument(fields));
}
