// The planned targets of the case on screen: the list kept with the case
// (undo, recovery, case files), shown as dashed lines on the chart and as a
// short list under it whose entries each remove their target, and the notice
// that says where the last plan could not hold its target.
import { formatNumber } from '../pkCore.js';
import { MODEL_LIST } from '../engine/models.js';
import { getCurrentLang, t } from '../i18n.js';
import { showTargetLines } from '../chart/targetLines.js';
import { MAX_TARGETS } from '../case/caseFile.js';
import { byId } from './dom.js';

// The targets last shown: the list is rebuilt only when they change.
let targets = [];
let shownList = '';
let onRemoved = () => {};
// The target the notice speaks of, as text: the notice goes when it does.
let noticeTarget = null;

const keyOf = (segment) => JSON.stringify([segment.model, segment.target, segment.from, segment.to]);

export function modelName(field) {
    const entry = MODEL_LIST.find((item) => item.field === field);
    return entry ? entry.model.name : field;
}

/**
 * `list` with `segment` added: a target of the same model wholly inside the
 * new range is replaced, since the plan rewrote every rate there; the oldest
 * go first past the limit a case file takes.
 */
export function withTarget(list, segment) {
    const kept = list.filter((other) => !(other.model === segment.model && other.from >= segment.from && other.to <= segment.to));
    return [...kept, { ...segment }].slice(-MAX_TARGETS);
}

export function describeTarget(segment) {
    return {
        model: modelName(segment.model),
        target: formatNumber(segment.target),
        from: formatNumber(segment.from),
        to: formatNumber(segment.to),
    };
}

function renderList() {
    const section = byId('planTargets');
    const list = byId('targetList');
    if (!section || !list) {
        return;
    }
    const items = targets.map((segment, index) => {
        const item = document.createElement('li');
        item.className = 'target-entry';
        const swatch = document.createElement('span');
        swatch.className = 'target-swatch';
        swatch.setAttribute('aria-hidden', 'true');
        const entry = MODEL_LIST.find((model) => model.field === segment.model);
        swatch.style.color = entry ? entry.model.color : '';
        const text = document.createElement('span');
        text.textContent = t('plan.target_entry', describeTarget(segment));
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.className = 'px-1 font-bold leading-none cursor-pointer text-(--text-3) hover:text-(--text-1)';
        remove.textContent = '×';
        remove.setAttribute('aria-label', t('plan.remove_target', describeTarget(segment)));
        remove.setAttribute('data-target-index', String(index));
        remove.addEventListener('click', () => removeTarget(index));
        item.append(swatch, text, remove);
        return item;
    });
    list.replaceChildren(...items);
    section.classList.toggle('hidden', targets.length === 0);
}

function removeTarget(index) {
    onRemoved(index);
}

function hidePlanNotice() {
    noticeTarget = null;
    byId('planNotice')?.classList.add('hidden');
}

// A figure of the notice, to 0.1.
const tenths = (value) => Math.round(value * 10) / 10;

/**
 * Says where a plan for `segment` could not hold it: `spans` as
 * { kind: 'above' | 'below', from, to } in minutes; and, given `figures`
 * ({ largestDistance: { ngMl, percent }, rateChanges }), how far the model's
 * curve strays from the target and how often the pump is set. Nothing to say
 * hides it.
 */
export function showPlanNotice(segment, spans, figures = null) {
    const notice = byId('planNotice');
    const text = byId('planNoticeText');
    if (!notice || !text) {
        return;
    }
    if (spans.length === 0 && !figures) {
        hidePlanNotice();
        return;
    }
    const named = describeTarget(segment);
    const line = (content) => {
        const paragraph = document.createElement('p');
        paragraph.textContent = content;
        return paragraph;
    };
    const lines = spans.map((span) => line(t(`plan.notice_${span.kind}`, { ...named, from: formatNumber(span.from), to: formatNumber(span.to) })));
    if (figures) {
        const { ngMl, percent } = figures.largestDistance;
        lines.push(line(t('plan.notice_figures', { model: named.model, ng: formatNumber(tenths(ngMl)), percent: formatNumber(tenths(percent)), changes: formatNumber(figures.rateChanges) })));
    }
    text.replaceChildren(...lines);
    noticeTarget = keyOf(segment);
    notice.classList.remove('hidden');
}

/**
 * Shows the targets with the simulation of `rows`: the chart's lines (drawn
 * by its next render), and the list when it changed. A notice whose target
 * is gone (undone, removed) goes with it.
 */
export function showTargets(chart, list, rows) {
    targets = list;
    showTargetLines(chart, targets, rows);
    // In the language in force: a switch of language writes it again.
    const listed = `${getCurrentLang()} ${JSON.stringify(targets)}`;
    if (listed !== shownList) {
        shownList = listed;
        renderList();
    }
    if (noticeTarget !== null && !targets.some((segment) => keyOf(segment) === noticeTarget)) {
        hidePlanNotice();
    }
}

/** Wires the notice's close button; `removed(index)` takes a target away. */
export function initTargetList(removed) {
    onRemoved = removed;
    byId('btnClosePlanNotice')?.addEventListener('click', hidePlanNotice);
}

