// The About box: the program, its version and licence, the libraries built
// into it and the published source of each model. The texts are the page's;
// only the version comes from the engine.

import { APP_VERSION } from '../pkCore.js';
import { t } from '../i18n.js';
import { wireModalDialog } from '../workspace/modalDialog.js';

function showVersion() {
    const label = document.getElementById('aboutVersion');
    if (label) {
        label.textContent = t('about.version', { version: APP_VERSION });
    }
}

export function initAboutPanel() {
    const modal = document.getElementById('modalAbout');
    const openButton = document.getElementById('btnAbout');
    const closeButton = document.getElementById('btnCloseAbout');
    if (!modal || !openButton || !closeButton) {
        return;
    }
    showVersion();
    wireModalDialog(modal, openButton, closeButton, {
        // The language may have changed since the last opening.
        onOpen: () => {
            showVersion();
            return closeButton;
        },
    });
}
