// What the page is made of when it first shows: the file itself, the document head, the element
// tree with its texts, the outside requests it makes, and the inline background pattern.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startBrowser, openPage, pagePath, pageUrl } from './support/harness.mjs';

const fontSheetUrl = 'https://fonts.bunny.net/css?family=outfit:400,700,900|space-mono:400,700';

let browser;
let session;
before(async () => {
  browser = await startBrowser();
  session = await openPage(browser);
});
after(async () => {
  await session?.close();
  await browser?.close();
});

test('the file is UTF-8 with LF line ends and only the intended non-ASCII characters', () => {
  const bytes = fs.readFileSync(pagePath);
  const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  assert.ok(text.startsWith('<!DOCTYPE html>\n'));
  assert.ok(!text.includes('\r'), 'no CR line ends');
  const nonAscii = [...new Set([...text].filter((c) => c.codePointAt(0) > 0x7f))]
    .map((c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase())
    .sort();
  // The star is written without a variation selector (no U+FE0F).
  assert.deepEqual(nonAscii, ['U+1F3AE', 'U+1F3C6', 'U+1F525', 'U+1F680', 'U+1F9E2', 'U+2B50', 'U+B7']);
});

test('the document head holds charset, viewport, title, font links and the style sheet, in that order', async () => {
  const head = await session.page.evaluate(() => ({
    doctype: document.doctype?.name,
    mode: document.compatMode,
    lang: document.documentElement.lang,
    charset: document.characterSet,
    title: document.title,
    children: [...document.head.children].map((el) => [el.tagName.toLowerCase(), ...[...el.attributes].map((a) => `${a.name}=${a.value}`)]),
  }));
  assert.equal(head.doctype, 'html');
  assert.equal(head.mode, 'CSS1Compat');
  assert.equal(head.lang, 'en');
  assert.equal(head.charset, 'UTF-8');
  assert.equal(head.title, 'lumetrium - Loading...');
  assert.deepEqual(head.children, [
    ['meta', 'charset=UTF-8'],
    ['meta', 'name=viewport', 'content=width=device-width, initial-scale=1.0'],
    ['title'],
    ['link', 'rel=preconnect', 'href=https://fonts.bunny.net'],
    ['link', 'rel=stylesheet', 'href=https://fonts.bunny.net/css?family=outfit:400,700,900|space-mono:400,700', 'media=print', "onload=this.media='all'"],
    ['style'],
  ]);
});

test('the body holds five shapes, the toast, the card and, last as loaded, the script', async () => {
  const log = await session.log();
  assert.deepEqual(log.bodyChildrenAtLoad, [
    'div.bg-shape.bg-shape-1',
    'div.bg-shape.bg-shape-2',
    'div.bg-shape.bg-shape-3',
    'div.bg-shape.bg-shape-4',
    'div.bg-shape.bg-shape-5',
    'div.achievement',
    'div.card',
    'script',
  ]);
  const cardChildren = await session.page.$$eval('.card > *', (els) => els.map((el) => el.className));
  assert.deepEqual(cardChildren, ['badge', 'logo-wrap', 'tagline', 'chips', 'progress-label', 'progress-track', 'status', 'dots']);
});

test('initial texts and ids', async () => {
  const cases = [
    ['.achieve-icon', '🏆'],
    ['.achieve-title', 'Achievement Unlocked!'],
    ['.achieve-sub', 'App Explorer · +150 XP'],
    ['.badge', '🎮 LOADING LUMETRA...'],
    ['.tagline', 'Make Studying Fun Again! 🧢'],
    ['.tagline > span', 'Fun Again!'],
    ['.chips > .chip:nth-child(1)', '⭐ XP SYSTEM'],
    ['.chips > .chip:nth-child(2)', '🏆 ACHIEVEMENTS'],
    ['.chips > .chip:nth-child(3)', '🔥 STREAKS'],
    ['.progress-label > span:first-child', 'Loading your study game...'],
    ['.progress-label > span.progress-percent#pct', '0%'],
    ['.progress-track > .progress-fill#bar', ''],
    ['.status > .status-text#status', 'Initializing AI engine...'],
  ];
  for (const [selector, expected] of cases) {
    assert.equal((await session.text(selector))?.trim(), expected, selector);
  }
  const counts = await session.page.evaluate(() => ({
    chips: document.querySelectorAll('.chips > .chip').length,
    dots: [...document.querySelectorAll('.dots > .dot')].map((d) => d.childNodes.length),
  }));
  assert.deepEqual(counts, { chips: 3, dots: [0, 0, 0] });
  const logo = await session.page.$eval('.logo-wrap > img.logo-wordmark', (img) => [img.getAttribute('src'), img.alt]);
  assert.deepEqual(logo, ['https://lumetra.app/images/lumetra-logo.png', 'Lumetra']);
});

test('the only outside requests are the font style sheet and the logo', () => {
  const outside = session.requests.filter((url) => url !== pageUrl && !url.endsWith('/favicon.ico'));
  assert.deepEqual(outside.sort(), [fontSheetUrl, 'https://lumetra.app/images/lumetra-logo.png']);
});

test('the page shows, counts and reports whatever the two outside hosts do', async (t) => {
  const cases = [
    { name: 'both unreachable', options: {}, sheetApplied: false },
    // A host that never answers must not hold up the script behind the style sheet.
    { name: 'both silent', options: { silentHosts: ['fonts.bunny.net', 'lumetra.app'] }, sheetApplied: false },
    {
      name: 'font sheet served',
      options: { answers: { [fontSheetUrl]: { contentType: 'text/css', body: ':root { --font-sheet-arrived: yes; }' } } },
      sheetApplied: true,
    },
  ];
  for (const { name, options, sheetApplied } of cases) {
    await t.test(name, async () => {
      const own = await openPage(browser, options);
      try {
        const state = () =>
          own.page.evaluate(() => ({
            sheet: getComputedStyle(document.documentElement).getPropertyValue('--font-sheet-arrived').trim() === 'yes',
            // Each web font is declared with a generic family behind it, used while the sheet is missing.
            families: [document.body, document.getElementById('status')].map((el) => getComputedStyle(el).fontFamily),
            card: document.querySelector('.card').getBoundingClientRect().width,
          }));
        await own.page.waitForFunction(
          (expected) => (getComputedStyle(document.documentElement).getPropertyValue('--font-sheet-arrived').trim() === 'yes') === expected,
          sheetApplied,
        );
        const seen = await state();
        assert.deepEqual(seen.families, ['Outfit, sans-serif', '"Space Mono", monospace']);
        assert.ok(seen.card > 0, 'the card is laid out');
        await own.advanceTo(2800);
        assert.equal(await own.text('#pct'), '100%');
        await own.advanceTo(3000);
        assert.deepEqual((await own.log()).calls.map((c) => c.args), [{ task: 'frontend' }]);
      } finally {
        await own.close();
      }
    });
  }
});

test('the background is an inline tile of four faint plus signs', async () => {
  const result = await session.page.evaluate(async () => {
    const style = getComputedStyle(document.body);
    const url = style.backgroundImage.match(/^url\("(.*)"\)$/)[1];
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 60;
    canvas.height = 60;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, 60, 60).data;
    const pixel = (x, y) => data.slice((y * 60 + x) * 4, (y * 60 + x) * 4 + 4);
    return {
      scheme: url.slice(0, 19),
      size: [image.naturalWidth, image.naturalHeight],
      color: style.backgroundColor,
      repeat: style.backgroundRepeat,
      pixel: Object.fromEntries(
        Array.from({ length: 60 * 60 }, (_, i) => [i % 60, Math.floor(i / 60)]).map(([x, y]) => [`${x},${y}`, [...pixel(x, y)]]),
      ),
    };
  });
  assert.equal(result.scheme, 'data:image/svg+xml,');
  assert.deepEqual(result.size, [60, 60]);
  assert.equal(result.color, 'rgb(250, 250, 249)');
  assert.equal(result.repeat, 'repeat');

  // Pixel (x, y) covers [x, x+1) × [y, y+1). A plus centred at (cx, cy) covers the 10-wide bars
  // cy−1..cy+1 across and cx−1..cx+1 down.
  const inPlus = (x, y) =>
    [[5, 5], [35, 5], [5, 35], [35, 35]].some(([cx, cy]) =>
      (x >= cx - 5 && x < cx + 5 && y >= cy - 1 && y < cy + 1) || (y >= cy - 5 && y < cy + 5 && x >= cx - 1 && x < cx + 1));
  const wrong = [];
  for (const [key, [r, g, b, a]] of Object.entries(result.pixel)) {
    const [x, y] = key.split(',').map(Number);
    // Black at 4 % opacity, the same where the two bars of a plus overlap.
    const expected = inPlus(x, y) ? [0, 0, 0, 10] : [0, 0, 0, 0];
    if (Math.abs(a - expected[3]) > 1 || (a > 0 && (r || g || b))) wrong.push(`${key}: ${[r, g, b, a]}`);
  }
  assert.deepEqual(wrong, []);
});
