// The bridge scripts (shell/core/bridge/*.js) as Linux runs them, in Chromium: the shell's end in a script
// world of its own with a stand-in for WebKit's message handler, the page's end in the page's world. The
// "painted" signal, calls crossing between the worlds, the shell's bounds on both sides, and what a page
// sees of it all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, suiteDir } from './support/harness.mjs';

const bridgeDir = path.resolve(suiteDir, '../../shell/core/bridge');
const source = (name) => fs.readFileSync(path.join(bridgeDir, `${name}.js`), 'utf8');
const [shellEnd, bounds, pageEnd, crossing] = ['bridge', 'bridge_bounds', 'bridge_page', 'bridge_crossing'].map(source);
const key = '0123456789abcdef0123456789abcdef';
const pageUrl = 'http://lumetra.test/app.html';
const shellWorld = 'lumetra';

// The two scripts as shell/core/bridge/page_scripts.cpp puts them together for Linux.
const shellScript = '(function (bridgeKey, transportName) {\n'
  + `const bounds = (${bounds})();\n(${crossing}).answer(bounds, (${shellEnd})(bridgeKey, transportName));\n`
  + `})(${JSON.stringify(key)}, "webkit");`;
const pageScript = '(function (addMembers) {\nif (Object.prototype.hasOwnProperty.call(window, "lumetra")) return;\n'
  + `const bounds = (${bounds})();\n(${pageEnd})(bounds, (${crossing}).forward(bounds), addMembers);\n})(null);`;

const tooDeep = 'invalid args for command greet: JSON nested deeper than 128 levels';
const tooLarge = 'invalid args for command greet: message larger than 8 MiB';

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs in the shell's world before the bridge: WebKit's message handler, recording every message the bridge
// posts (their JSON text, as the shell reads them). Calls are answered a moment later with the text of their
// payload's `n`, as the shell answers; the handler counts the calls it holds.
function standInHandler() {
  window.__posted = [];
  window.__held = 0;
  window.__mostHeld = 0;
  const postMessage = (text) => {
    const message = JSON.parse(text);
    window.__posted.push(message);
    if ('signal' in message) return Promise.resolve(undefined);
    window.__held += 1;
    window.__mostHeld = Math.max(window.__mostHeld, window.__held);
    return new Promise((answer) => setTimeout(() => {
      window.__held -= 1;
      answer(JSON.stringify({ ok: message.payload ? message.payload.n : message.bytes.length }));
    }, 0));
  };
  window.webkit = { messageHandlers: { lumetra: { postMessage } } };
}

// Runs in the shell's world before the bridge, when a test drives the document's visibility as the engine
// would: window.__visibility(state) sets what the bridge reads and, unless `quietly`, tells the bridge's
// listeners with a trusted event. The headless browser keeps every page visible.
function standInVisibility() {
  let state = 'visible';
  const listeners = [];
  const add = EventTarget.prototype.addEventListener;
  Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => state });
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    if (this === document && type === 'visibilitychange') listeners.push(listener);
    return add.call(this, type, listener, options);
  };
  window.__visibility = (next, quietly = false) => {
    state = next;
    if (!quietly) for (const listener of listeners) listener({ type: 'visibilitychange', isTrusted: true });
  };
}

// A value nested `levels` deep, for the page's calls.
const nestedHelper = `function nested(levels) {
  let value = { n: 0 };
  for (let level = 1; level < levels; level += 1) value = { n: 0, inner: value };
  return value;
}`;

async function open(script = '', { drivenVisibility = false } = {}) {
  const context = await browser.newContext();
  const body = `<!DOCTYPE html><html><body><p>page</p><script>${nestedHelper}\n${script}</script></body></html>`;
  await context.route('**/*', (route) =>
    route.request().url() === pageUrl
      ? route.fulfill({ status: 200, contentType: 'text/html', body })
      : route.abort('internetdisconnected'));
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Page.enable');
  const standIns = [standInHandler, ...(drivenVisibility ? [standInVisibility] : [])].map((f) => `(${f})();`);
  for (const source of [...standIns, shellScript]) {
    await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source, worldName: shellWorld });
  }
  await page.addInitScript({ content: pageScript });
  await page.goto(pageUrl, { waitUntil: 'load' });
  // Frames run on their own in the headless browser: give the two frames after load, and more, time.
  await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
  // What the shell's world holds (the same world: Chromium keeps one per name and frame).
  const inShellWorld = async (expression) => {
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const { executionContextId } = await cdp.send('Page.createIsolatedWorld',
      { frameId: frameTree.frame.id, worldName: shellWorld });
    const { result } = await cdp.send('Runtime.evaluate',
      { expression, contextId: executionContextId, returnByValue: true, awaitPromise: true });
    return result.value;
  };
  const posted = () => inShellWorld('window.__posted');
  const signals = async () => (await posted()).filter((m) => 'signal' in m);
  const calls = async () => (await posted()).filter((m) => !('signal' in m));
  return { context, page, inShellWorld, signals, calls };
}

// `check` with a page open on `script`, closed afterwards whatever happens.
async function withPage(script, check, options) {
  const opened = await open(script, options);
  try {
    await check(opened);
  } finally {
    await opened.context.close();
  }
}

test('a visible page signals "painted" once its document has loaded, with the key and nothing else', async () => {
  await withPage('', async ({ page, signals }) => {
    assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
    assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
  });
});

test('the shell, and only the shell, can ask a page that has loaded for another "painted" signal', async () => {
  await withPage('', async ({ page, inShellWorld, signals }) => {
    assert.equal(await page.evaluate(() => typeof window.lumetraSignalPaintedAgain), 'undefined');
    await inShellWorld('window.lumetraSignalPaintedAgain()');
    await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
    assert.deepEqual(await signals(), [{ key, signal: 'painted' }, { key, signal: 'painted' }]);
  });
});

test('asked again while the move has the document hidden, a page signals once it is visible again', async (t) => {
  // The engine may make the document visible again without first telling the page it was hidden.
  for (const { name, hide } of [
    { name: 'told of both changes', hide: 'window.__visibility("hidden")' },
    { name: 'never told it was hidden', hide: 'window.__visibility("hidden", true)' },
  ]) {
    await t.test(name, () => withPage('', async ({ page, inShellWorld, signals }) => {
      const settle = () => page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
      await inShellWorld(`${hide}; window.lumetraSignalPaintedAgain()`);
      await settle();
      assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
      await inShellWorld('window.__visibility("visible")');
      await settle();
      assert.deepEqual(await signals(), [{ key, signal: 'painted' }, { key, signal: 'painted' }]);
    }, { drivenVisibility: true }));
  }
});

test('a page cannot make the bridge send another "painted" signal', async (t) => {
  const attempts = [
    {
      name: 'fake visibility changes',
      script: `
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
        document.dispatchEvent(new Event('visibilitychange'));`,
    },
    {
      name: 'replaced prototype getter, frames and listeners',
      script: `
        let state = 'hidden';
        Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => state });
        window.requestAnimationFrame = (callback) => { callback(0); return 1; };
        const listen = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          listen.call(this, type, listener, options);
          if (type === 'visibilitychange') listener(new Event(type));
        };
        document.dispatchEvent(new Event('visibilitychange'));
        state = 'visible';
        document.dispatchEvent(new Event('visibilitychange'));
        document.dispatchEvent(new Event('DOMContentLoaded'));
        window.dispatchEvent(new Event('load'));`,
    },
    {
      name: 'a call that carries a signal',
      script: `
        window.lumetra.core.invoke('painted', { signal: 'painted', key: ${JSON.stringify(key)} });
        window.lumetra.core.invoke('signal', {});`,
    },
    {
      name: "signals dispatched across to the shell's world",
      script: `
        for (const detail of ['{"id":1,"signal":"painted"}', '{"id":2,"cmd":"x","signal":"painted"}',
                              { id: 3, signal: 'painted' }, '{"signal":"painted","key":""}']) {
          document.dispatchEvent(new CustomEvent('lumetra-call', { detail }));
        }`,
    },
  ];
  for (const { name, script } of attempts) {
    await t.test(name, async () => {
      await withPage(`window.addEventListener('load', () => { ${script} });`, async ({ page, signals, calls }) => {
        assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
        // Nothing the bridge exposes sends a signal: calls always name a command.
        const posted = await calls();
        assert.ok(posted.every((m) => typeof m.cmd === 'string' && !('signal' in m)), JSON.stringify(posted));
        assert.deepEqual(Object.keys(await page.evaluate(() => window.lumetra.core)), ['invoke']);
      });
    });
  }
});

test('calls made all at once reach the shell a few at a time, and each gets its own answer', async () => {
  await withPage('', async ({ page, inShellWorld }) => {
    const inOrder = await page.evaluate(async () => {
      const calls = Array.from({ length: 5000 }, (_, n) => window.lumetra.core.invoke('greet', { n }));
      const answers = await Promise.all(calls);
      return answers.every((answer, n) => answer === n);
    });
    assert.equal(inOrder, true);
    assert.deepEqual(await inShellWorld('[window.__posted.length, window.__mostHeld]'), [5001, 64]);
  });
});

test("a call over the shell's bounds is refused in the page's world, before it crosses", async (t) => {
  // The call itself is the first level: a payload nested 127 deep makes a message 128 deep.
  const cases = [
    { name: 'nested to the bound', payload: 'nested(127)', answer: { ok: 0 } },
    { name: 'nested one level over', payload: 'nested(128)', answer: { err: tooDeep } },
    { name: 'nested 100,000 levels', payload: 'nested(100000)', answer: { err: tooDeep } },
    { name: 'a cycle', payload: '(() => { const p = { n: 0 }; p.self = p; return p; })()', answer: { err: tooDeep } },
    { name: 'a 1 MiB name', payload: '({ n: 0, name: "x".repeat(1 << 20) })', answer: { ok: 0 } },
    { name: 'a name over 8 MiB', payload: '({ n: 0, name: "x".repeat((8 << 20) + 1) })', answer: { err: tooLarge } },
    // Counted within the bound, but its text (six characters for each of these) is over it.
    { name: 'text over 8 MiB', payload: '({ n: 0, name: "\\u0001".repeat(2 << 20) })', answer: { err: tooLarge } },
    { name: 'bytes', payload: 'new Uint8Array([1, 2, 3, 4]).subarray(1)', answer: { ok: 4 } },
    { name: 'bytes whose text is over 8 MiB', payload: 'new Uint8Array((6 << 20) + 1)', answer: { err: tooLarge } },
  ];
  for (const { name, payload, answer } of cases) {
    await t.test(name, async () => {
      await withPage('', async ({ page, calls }) => {
        const crossed = await page.evaluate(async (source) => {
          let count = 0;
          document.addEventListener('lumetra-call', () => { count += 1; });
          const args = eval(source);
          try {
            return { ok: await window.lumetra.core.invoke('greet', args), count };
          } catch (error) {
            return { err: String(error), count };
          }
        }, payload);
        const sent = 'ok' in answer ? 1 : 0;
        assert.deepEqual(crossed, { ...answer, count: sent });
        const posted = await calls();
        assert.equal(posted.length, sent);
        if (sent) assert.equal(posted[0].key, key);
        if (name === 'bytes') assert.equal(posted[0].bytes, 'AgME');
      });
    });
  }
});

test("whatever a page dispatches to the shell's world is checked there: malformed is dropped, over a bound refused",
  async (t) => {
    const well = (payload) => `JSON.stringify({ id: 7, cmd: "greet", payload: ${payload} })`;
    const cases = [
      // Not a call as the page's end makes them: dropped, unanswered.
      { name: 'an object, not text', detail: '({ id: 7, cmd: "greet", payload: { n: 0 } })', answers: [] },
      { name: 'no detail', detail: 'undefined', answers: [] },
      { name: 'text that is no JSON', detail: '"{\\"id\\":7,"', answers: [] },
      { name: 'JSON that is no object', detail: '"[7, \\"greet\\", {}]"', answers: [] },
      ...[
        ['no id', '{ cmd: "greet", payload: {} }'],
        ['id 0', '{ id: 0, cmd: "greet", payload: {} }'],
        ['id 1.5', '{ id: 1.5, cmd: "greet", payload: {} }'],
        ['id as text', '{ id: "7", cmd: "greet", payload: {} }'],
        ['id 2^64', '{ id: 2 ** 64, cmd: "greet", payload: {} }'],
        ['command no text', '{ id: 7, cmd: 5, payload: {} }'],
        ['neither payload nor bytes', '{ id: 7, cmd: "greet" }'],
        ['bytes no text', '{ id: 7, cmd: "greet", bytes: 17 }'],
        ['payload and bytes', '{ id: 7, cmd: "greet", payload: {}, bytes: "" }'],
        ['a key of its own', `{ id: 7, cmd: "greet", payload: { n: 0 }, key: "${'0'.repeat(32)}" }`],
      ].map(([name, call]) => ({ name, detail: `JSON.stringify(${call})`, answers: [] })),
      { name: 'text over 8 MiB', detail: well('{ n: 0, name: "x".repeat(8 << 20) }'), answers: [] },
      // Calls as the page's end makes them, over a bound: refused with the shell's reason, and never sent.
      { name: 'nested one level over', detail: well('nested(128)'), answers: [{ id: 7, err: tooDeep }] },
      { name: 'nested 10,000 levels', detail: well('nested(10000)'), answers: [{ id: 7, err: tooDeep }] },
      { name: 'nested 100,000 levels as text',
        detail: '`{"id":7,"cmd":"greet","payload":${"[".repeat(100000)}${"]".repeat(100000)}}`',
        answers: [{ id: 7, err: tooDeep }] },
      // Its text is within the bound, but not the message it makes with the key.
      { name: 'a name that with the key is over 8 MiB', detail: well('{ name: "x".repeat((8 << 20) - 50) }'),
        answers: [{ id: 7, err: tooLarge }] },
      // Within the bounds: sent with the key, and answered.
      { name: 'a call within the bounds', detail: well('nested(127)'), answers: [{ id: 7, ok: 0 }], sent: true },
    ];
    for (const { name, detail, answers, sent } of cases) {
      await t.test(name, async () => {
        await withPage('', async ({ page, calls }) => {
          const got = await page.evaluate(async (source) => {
            const answers = [];
            document.addEventListener('lumetra-answer', (event) => answers.push(JSON.parse(event.detail)));
            document.dispatchEvent(new CustomEvent('lumetra-call', { detail: eval(source) }));
            await new Promise((done) => setTimeout(done, 200));
            return answers;
          }, detail);
          assert.deepEqual(got, answers);
          assert.deepEqual((await calls()).map((m) => [m.key, m.cmd]), sent ? [[key, 'greet']] : []);
        });
      });
    }
  });

test("the page's world has neither the key nor the engine's channel", async () => {
  await withPage('', async ({ page, calls }) => {
    const seen = await page.evaluate(async () => {
      const details = [];
      for (const type of ['lumetra-call', 'lumetra-answer']) {
        document.addEventListener(type, (event) => details.push(JSON.stringify(event.detail)));
      }
      await window.lumetra.core.invoke('greet', { n: 1 });
      await window.lumetra.core.invoke('greet', new Uint8Array(3));
      const refused = await window.lumetra.core.invoke('greet', { n: 'x'.repeat(9 << 20) }).catch(String);
      return {
        channel: typeof window.webkit,
        refused,
        texts: [...details, document.documentElement.outerHTML, String(window.lumetra.core.invoke),
                ...Object.getOwnPropertyNames(window).map((name) => {
                  try { return String(window[name]); } catch { return ''; }
                })],
      };
    });
    assert.equal(seen.channel, 'undefined');
    assert.equal(seen.refused, tooLarge);
    assert.ok(seen.texts.length > 4);
    assert.deepEqual(seen.texts.filter((text) => text.includes(key)), []);
    // The calls did go out, with the key.
    assert.deepEqual((await calls()).map((m) => m.key), [key, key]);
  });
});
