// The page's one duty toward the native side: `set_complete` with task "frontend", 3 s after
// DOMContentLoaded, once, and nothing visible when the bridge is missing or refuses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openPage, statusTexts } from './support/harness.mjs';

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

const frontendReport = { command: 'set_complete', args: { task: 'frontend' } };

test('reports set_complete with task "frontend" once, 3 s after DOMContentLoaded', async (t) => {
  const cases = [
    { name: 'bridge present from the start', bridge: 'resolve', installAt: null },
    // The bridge is looked up at report time, so one that arrives later still gets the report.
    { name: 'bridge injected 1 s after the document loaded', bridge: 'none', installAt: 1000 },
  ];
  for (const { name, bridge, installAt } of cases) {
    await t.test(name, async () => {
      const session = await openPage(browser, { bridge });
      try {
        const { domContentLoadedAt } = await session.log();
        assert.notEqual(domContentLoadedAt, null);
        if (installAt !== null) {
          await session.advanceTo(domContentLoadedAt + installAt);
          await session.installBridge('resolve');
        }
        await session.advanceTo(domContentLoadedAt + 2999);
        assert.deepEqual((await session.log()).calls, []);

        await session.advanceTo(domContentLoadedAt + 3000);
        await session.advanceTo(domContentLoadedAt + 15000);
        const { calls } = await session.log();
        assert.deepEqual(calls, [{ ...frontendReport, at: domContentLoadedAt + 3000 }]);
        assert.deepEqual(session.pageErrors, []);
      } finally {
        await session.close();
      }
    });
  }
});

test('without a working bridge the page shows no error, does not retry and keeps animating', async (t) => {
  const cases = [
    { name: 'no bridge', bridge: 'none', calls: 0 },
    { name: 'invoke rejects', bridge: 'reject', calls: 1 },
  ];
  for (const { name, bridge, calls } of cases) {
    await t.test(name, async () => {
      const session = await openPage(browser, { bridge });
      try {
        // Everything on show apart from the pops, with the two lines that are meant to change left out.
        const snapshot = () =>
          session.page.evaluate(() => {
            const shown = [...document.body.querySelectorAll('*')].filter((el) => !el.closest('.xp-pop'));
            return {
              elements: shown.map((el) => `${el.tagName}.${el.className}`),
              texts: shown.filter((el) => el.children.length === 0 && el.id !== 'status' && el.id !== 'pct').map((el) => el.textContent),
            };
          });
        await session.advanceTo(2000);
        const before = await snapshot();
        for (const at of [3001, 6000]) {
          await session.advanceTo(at);
          assert.deepEqual(await snapshot(), before, `at ${at} ms`);
        }
        assert.deepEqual(session.dialogs, []);

        await session.advanceTo(3000 + 15000);
        assert.equal((await session.log()).calls.length, calls);
        assert.equal(await session.text('#pct'), '100%');
        // 18 s after the start the cycle stands at 18000 / 700 = 25 steps, text 25 mod 7 = 4.
        assert.equal(await session.text('#status'), statusTexts[25 % 7]);
        const running = await session.page.evaluate(() =>
          document.getAnimations().filter((a) => a.playState === 'running' && a.effect.getTiming().iterations === Infinity).length);
        assert.ok(running >= 5 + 1 + 1 + 3, `infinite animations still running: ${running}`);
      } finally {
        await session.close();
      }
    });
  }
});
