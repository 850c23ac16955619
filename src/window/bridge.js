// The pages' end of the command bridge. The window runs it in every page, before the page's own scripts.
(function () {
  "use strict";

  const native = window.webkit.messageHandlers.brimlet;

  /**
   * Resolves with the command's result, or rejects with its failure sentence. Members that are bytes are
   * secrets: they cross apart from the rest, as bytes that each side overwrites with zeros once it has let
   * them go, since a text could be overwritten by neither.
   */
  async function invoke(command, args) {
    const plain = {};
    const secrets = {};
    for (const [name, value] of Object.entries(args)) {
      if (value instanceof Uint8Array) secrets[name] = value;
      else plain[name] = value;
    }
    const message = { command, args: JSON.stringify(plain) };
    if (Object.keys(secrets).length) message.secrets = secrets;
    let posted;
    try {
      posted = native.postMessage(message);
    } finally {
      for (const bytes of Object.values(secrets)) bytes.fill(0);
    }
    const reply = await posted;
    const value = JSON.parse(reply.json);
    return reply.ok ? value : Promise.reject(value);
  }

  Object.defineProperty(window, "brimletBridge", { value: Object.freeze({ invoke }) });
})();
