// The case's one message line: why a case file cannot be opened, or what
// became of a kept case the program could not read.
import { t } from '../i18n.js';
import { byId } from '../workspace/dom.js';

export function setHidden(id, hidden) {
    const element = byId(id);
    if (element) {
        element.classList.toggle('hidden', hidden);
    }
}

/** Says why a case file cannot be used: `reason` as parseCaseText names it. */
export function showCaseError(reason) {
    showCaseNotice(t(`case.error_${reason}`));
}

export function showCaseNotice(text) {
    const line = byId('caseNoticeText');
    if (line) {
        line.textContent = text;
    }
    setHidden('caseNotice', false);
}

export function hideCaseNotice() {
    setHidden('caseNotice', true);
}
