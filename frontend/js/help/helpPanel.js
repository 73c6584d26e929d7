// The help panel: opened by its button or F1 from anywhere, in the language in
// force. Its texts are the catalogue's; the table of effect bands is written
// from the engine's thresholds each time it opens, so it always says what the
// chart draws.

import { CLINICAL_THRESHOLDS, MODES, formatNumber } from '../pkCore.js';
import { t } from '../i18n.js';
import { anyDialogOpen, wireModalDialog } from '../workspace/modalDialog.js';
import { onShortcut } from '../workspace/shortcuts.js';

// "10 – 50", the last band open-ended as "≥ 1000".
function rangeText(zone) {
    return Number.isFinite(zone.max) ? `${formatNumber(zone.min)} – ${formatNumber(zone.max)}` : `≥ ${formatNumber(zone.min)}`;
}

/** One row per effect band: its key, colour and range in each drug form. */
export function bandRows(thresholds = CLINICAL_THRESHOLDS) {
    const esketamine = thresholds[MODES.ESKETAMINE].zones;
    const racemic = thresholds[MODES.RACEMIQUE].zones;
    return esketamine.map((zone, i) => ({
        zoneKey: zone.zoneKey,
        color: zone.color,
        esketamine: rangeText(zone),
        racemic: rangeText(racemic[i]),
    }));
}

function cell(text) {
    const td = document.createElement('td');
    td.className = 'py-1 pr-3';
    td.textContent = text;
    return td;
}

function renderBands(body) {
    const rows = bandRows().map((band) => {
        const row = document.createElement('tr');
        const name = cell('');
        name.className = 'py-1 pr-3 font-sans whitespace-nowrap';
        const swatch = document.createElement('span');
        swatch.className = 'help-swatch';
        swatch.setAttribute('aria-hidden', 'true');
        swatch.style.backgroundColor = band.color;
        name.append(swatch, t(`zones.${band.zoneKey}`));
        row.append(name, cell(band.esketamine), cell(band.racemic));
        return row;
    });
    body.replaceChildren(...rows);
}

export function initHelpPanel() {
    const modal = document.getElementById('modalHelp');
    const openButton = document.getElementById('btnHelp');
    const closeButton = document.getElementById('btnCloseHelp');
    if (!modal || !closeButton) {
        return;
    }
    const bands = document.getElementById('helpBands');
    const dialog = wireModalDialog(modal, openButton, closeButton, {
        onOpen: () => {
            if (bands) {
                renderBands(bands);
            }
            modal.querySelector('[role="dialog"]').scrollTop = 0;
            return closeButton;
        },
        // F1 may come from any field: the focus goes back there.
        returnFocus: 'previous',
    });
    // The web view's own help, where it has one, never opens over the page.
    onShortcut('help', () => {
        if (!anyDialogOpen()) {
            dialog.open();
        }
    });
}
