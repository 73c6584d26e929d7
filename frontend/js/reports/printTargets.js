// The planned targets on paper, listed with the schedule that reaches them:
// the chart marks them, and the page says what they are.
import { t } from '../i18n.js';
import { element } from '../workspace/dom.js';
import { describeTarget } from '../workspace/targetList.js';

/** The flow block of the targets, or null for a case without any. */
export function buildTargets(state) {
    const targets = state.snapshot && Array.isArray(state.snapshot.targets) ? state.snapshot.targets : [];
    if (targets.length === 0) {
        return null;
    }
    const section = element('section', 'pr-targets');
    section.appendChild(element('h2', '', t('plan.targets_title')));
    const list = element('ul');
    for (const segment of targets) {
        list.appendChild(element('li', '', t('plan.target_entry', describeTarget(segment))));
    }
    section.appendChild(list);
    return { block: section };
}
