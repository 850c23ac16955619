// The pages' end of the command bridge. The window runs it in every page, before the page's own scripts.
(function () {
  "use strict";

  const native = window.webkit.messageHandlers.brimlet;

  /** Resolves with the command's result, or rejects with its failure sentence. */
  async function invoke(command, args) {
    const reply = await native.postMessage({ command, args: JSON.stringify(args) });
    const value = JSON.parse(reply.json);
    return reply.ok ? value : Promise.reject(value);
  }

  Object.defineProperty(window, "brimletBridge", { value: Object.freeze({ invoke }) });
})();
