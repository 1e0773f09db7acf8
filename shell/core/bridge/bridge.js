// The command bridge, added to every top-level document before the page's own scripts.
// It is called once with this launch's bridge key, the name of the engine's message transport and a
// function that adds the shell's script interfaces, and defines window.lumetra with
// core.invoke(command, args) -> Promise.
(function (bridgeKey, transportName, addMembers) {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "lumetra")) {
    return;
  }

  // The transports are captured now, before any page script can replace them. Each has `call`, which
  // waits for the shell's answer, and `notify`, which sends a message that gets none.
  function webkitTransport() {
    const handler = window.webkit.messageHandlers.lumetra;
    const post = handler.postMessage.bind(handler);
    // WebKit hands the answer back as the value of postMessage's promise; a call that the shell drops
    // comes back as undefined.
    return {
      call: (message) => post(message),
      notify: (message) => {
        post(message).catch(() => {});
      },
    };
  }

  function webview2Transport() {
    const webview = window.chrome.webview;
    const post = webview.postMessage.bind(webview);
    const waiting = new Map();
    let nextId = 1;
    webview.addEventListener("message", (event) => {
      const answer = event.data;
      if (answer === null || typeof answer !== "object" || !waiting.has(answer.id)) {
        return;
      }
      const settle = waiting.get(answer.id);
      waiting.delete(answer.id);
      settle(answer);
    });
    return {
      call: (message) =>
        new Promise((settle) => {
          const id = nextId++;
          waiting.set(id, settle);
          post(Object.assign({ id }, message));
        }),
      notify: (message) => post(message),
    };
  }

  const transport = transportName === "webview2" ? webview2Transport() : webkitTransport();
  const send = transport.call;

  // "painted": two animation frames after the document became visible, the first frame with the page on
  // screen has been drawn. The shell holds a window back, or keeps another window over it, until then.
  // Everything it relies on is captured here, before the page's own scripts run, and nothing reachable
  // from the page can send it: a page cannot make the shell uncover a window early.
  (function watchPaint() {
    const callWith = Function.prototype.call;
    const nextFrame = callWith.bind(window.requestAnimationFrame, window);
    const listen = callWith.bind(EventTarget.prototype.addEventListener);
    const visibility = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "visibilityState").get);
    const readiness = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "readyState").get);
    // isTrusted is an own, unforgeable member of every event: a page cannot redefine it.
    const trusted = (event) => event.isTrusted === true;
    const doc = document;
    const signal = Object.freeze({ key: bridgeKey, signal: "painted" });
    const notify = transport.notify;
    let shown = false;
    // Loaded: parsed, with the styles that hold up its first paint. The "load" event would wait for every
    // image and font besides, however slow their hosts.
    let loaded = readiness(doc) !== "loading";

    function afterTwoFrames() {
      nextFrame(() => nextFrame(() => notify(signal)));
    }
    function onVisibility(event) {
      if (event && !trusted(event)) {
        return;
      }
      const visibleNow = visibility(doc) === "visible";
      if (visibleNow && !shown && loaded) {
        afterTwoFrames();
      }
      shown = visibleNow;
    }
    listen(doc, "visibilitychange", onVisibility);
    listen(doc, "DOMContentLoaded", (event) => {
      if (!trusted(event) || loaded) {
        return;
      }
      loaded = true;
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    });
    if (loaded) {
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    }
  })();

  function toBase64(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function invoke(command, args) {
    const message = { key: bridgeKey, cmd: String(command) };
    if (args instanceof ArrayBuffer) {
      message.bytes = toBase64(new Uint8Array(args));
    } else if (ArrayBuffer.isView(args)) {
      message.bytes = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.payload = args === undefined ? {} : args;
    }
    return new Promise((resolve, reject) => {
      send(message).then((answer) => {
        // No answer: the shell dropped the call, which then stays pending.
        if (answer === undefined || answer === null || typeof answer !== "object") {
          return;
        }
        if (Object.prototype.hasOwnProperty.call(answer, "err")) {
          reject(answer.err);
        } else {
          resolve(answer.ok);
        }
      }, reject);
    });
  }

  const lumetra = { core: Object.freeze({ invoke }) };
  if (typeof addMembers === "function") {
    addMembers(lumetra);
  }
  Object.defineProperty(window, "lumetra", { value: lumetra, enumerable: true });
})
