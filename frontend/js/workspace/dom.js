// The few DOM helpers every view and control shares. A missing element is
// skipped, never an error: the page's parts can be left out.

export function byId(id) {
    return document.getElementById(id);
}

/** Listens to `eventName` on the element `id`, when there is one. */
export function on(id, eventName, handler) {
    const target = byId(id);
    if (target) {
        target.addEventListener(eventName, handler);
    }
}

/** A new `tag` element with these classes and text (either may be left out). */
export function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) {
        node.className = className;
    }
    if (text !== undefined) {
        node.textContent = text;
    }
    return node;
}

export function setFieldText(id, text) {
    const field = byId(id);
    if (field) {
        field.value = text;
    }
}
