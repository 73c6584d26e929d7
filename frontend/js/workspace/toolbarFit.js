// The toolbar stays one line at any window width: when its buttons would
// wrap, each shows its icon alone, with its text as tooltip (before its
// shortcut, where it has one) and accessible name. The header's groups may
// still take a row each.

const COMPACT_CLASS = 'toolbar-compact';

function wraps(toolbar) {
    const tools = [...toolbar.children].filter((child) => child.offsetParent !== null);
    return tools.length > 0 && tools.some((tool) => tool.offsetTop > tools[0].offsetTop + tool.offsetHeight / 2);
}

// The tooltip of a compact button names it; a shortcut it had stays after the name.
function showNamesAsTooltips(row, compact) {
    for (const label of row.querySelectorAll('.btn-label')) {
        const button = label.closest('button');
        if (!button) {
            continue;
        }
        if (!button.hasAttribute('data-shortcut')) {
            button.setAttribute('data-shortcut', button.getAttribute('title') || '');
        }
        const shortcut = button.getAttribute('data-shortcut');
        const name = label.textContent.trim();
        const title = compact ? (shortcut ? `${name} (${shortcut})` : name) : shortcut;
        if (title) {
            button.setAttribute('title', title);
        } else {
            button.removeAttribute('title');
        }
    }
}

export function fitToolbar() {
    const row = document.getElementById('headerRow');
    if (!row) {
        return;
    }
    const toolbar = document.getElementById('toolbar');
    row.classList.remove(COMPACT_CLASS);
    const compact = Boolean(toolbar) && wraps(toolbar);
    row.classList.toggle(COMPACT_CLASS, compact);
    showNamesAsTooltips(row, compact);
}

/** Fits the toolbar now and whenever the window's width changes. */
export function initToolbarFit() {
    fitToolbar();
    let width = window.innerWidth;
    window.addEventListener('resize', () => {
        if (window.innerWidth !== width) {
            width = window.innerWidth;
            fitToolbar();
        }
    });
}
