// A reference case carries its drug form: when it is not the one in force,
// the chart's legend and the reference's line say which it is.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startSuite } from './harness.mjs';
import { bolusField, typeInto, withWorkspace } from './workspace.mjs';

let suite;
before(async () => {
    suite = await startSuite();
});
after(async () => {
    await suite.stop();
});

const legend = (page) => page.evaluate(() => Chart.getChart('pkChart').data.datasets.map((d) => d.label));

describe('the reference\'s drug form', () => {
    // [language, pinned in, then shown in, legend of Domino's reference, line's end]
    const cases = [
        ['en', '#btnEsk', '#btnRac', 'Domino (1982) – reference: esketamine', 'Drug form of the reference: esketamine.'],
        ['en', '#btnRac', '#btnEsk', 'Domino (1982) – reference: racemic', 'Drug form of the reference: racemic.'],
        ['fr', '#btnRac', '#btnEsk', 'Domino (1982) – référence : racémique', 'Forme du médicament de la référence : racémique.'],
        ['cn', '#btnEsk', '#btnRac', 'Domino (1982) – 参照：艾司氯胺酮', '参照的药物形式：艾司氯胺酮。'],
    ];
    for (const [lang, pinnedIn, shownIn, label, line] of cases) {
        test(`${lang}: pinned with ${pinnedIn}, shown with ${shownIn}`, async () => {
            await withWorkspace(
                suite,
                async (page) => {
                    await typeInto(page, bolusField(0), '35');
                    await page.click(pinnedIn);
                    await page.click('#btnPinReference');
                    const plain = (await legend(page))[3];
                    assert.ok(!plain.includes(':') && !plain.includes('：'), `same form, no word of it: ${plain}`);
                    await page.click(shownIn);
                    assert.equal((await legend(page))[3], label);
                    assert.ok((await page.textContent('#referenceInfo')).endsWith(line));
                    assert.ok((await page.getAttribute('#pkChart', 'aria-label')).endsWith(line), 'the text alternative too');
                    await page.click(pinnedIn);
                    assert.equal((await legend(page))[3], plain);
                },
                { storage: { zavrek_lang: lang } },
            );
        });
    }
});
