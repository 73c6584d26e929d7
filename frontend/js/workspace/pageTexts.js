// Texts of the page that carry figures: the timeline's total duration in the
// titles and the sidebar, and the version in the header. Written again after
// a change of language or of the timeline.
import { APP_VERSION } from '../pkCore.js';
import { t } from '../i18n.js';

function byI18nKey(key) {
    return document.querySelector(`[data-i18n="${key}"]`);
}

/** The total duration, `total` minutes, wherever the page names it. */
export function showTimelineDuration(total) {
    const targets = [
        [byI18nKey('timeline.title'), 'timeline.title'],
        [byI18nKey('table.summary_title'), 'table.summary_title'],
        [document.getElementById('totalTimespanDisplay'), 'patient.total_label'],
    ];
    for (const [element, key] of targets) {
        if (element) {
            element.textContent = t(key, { total });
        }
    }
}

export function showVersion() {
    const label = byI18nKey('app.version');
    if (label) {
        label.textContent = t('app.version', { version: APP_VERSION });
    }
}
