// The command bridge, added to every top-level document before the page's own scripts.
// It is called once with this launch's bridge key, the name of the engine's message transport and a
// function that adds the shell's script interfaces, and defines window.lumetra with
// core.invoke(command, args) -> Promise.
(function (bridgeKey, transportName, addMembers) {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "lumetra")) {
    return;
  }

  // The transports are captured now, before any page script can replace them.
  function webkitTransport() {
    const handler = window.webkit.messageHandlers.lumetra;
    const post = handler.postMessage.bind(handler);
    // WebKit hands the answer back as the value of postMessage's promise; a call that the shell drops
    // comes back as undefined.
    return (message) => post(message);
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
    return (message) =>
      new Promise((settle) => {
        const id = nextId++;
        waiting.set(id, settle);
        post(Object.assign({ id }, message));
      });
  }

  const send = transportName === "webview2" ? webview2Transport() : webkitTransport();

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
