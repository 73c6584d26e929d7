// Fast typing in Chromium, as the browser benchmarks do it: real key presses
// into the rate field at 10 min, each replacing its digit, so every later
// carried field gets new text (the worst case for the grid), 60 ms apart.
export const RATE_FIELD = '#timelineGrid [data-field="perfRate"][data-idx="10"]';
export const KEY_GAP_MS = 60;

export async function typeDigits(page, count) {
    const field = page.locator(RATE_FIELD);
    await field.click();
    for (let i = 0; i < count; i++) {
        await page.keyboard.press('Control+A');
        await page.keyboard.press(String(1 + (i % 9)));
        await page.waitForTimeout(KEY_GAP_MS);
    }
}
